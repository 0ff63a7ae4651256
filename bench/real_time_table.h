#pragma once
// The closing table of the benchmark program: each of our cases as a
// multiple of real time, beside its peer's figure from the same run.

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zantrel::bench {

// The Debian zam-plugins bundle measured beside one of our bundles, or null.
const char* peerOf(std::string_view bundle);

// Prints every run as the console reporter does and keeps its items per
// second, so the table can be printed once all runs are done.
class RealTimeTableReporter : public benchmark::ConsoleReporter {
public:
    // Coloured only on a terminal, as the library's own console output.
    RealTimeTableReporter();
    void ReportRuns(const std::vector<Run>& runs) override;
    // One row per case of ours that ran; repeated runs count by their median.
    void printTable(std::ostream& out) const;

private:
    std::map<std::string, std::vector<double>> itemsPerSecond_;
    std::map<std::string, double> medians_;  // from the library's aggregates, when only those are reported
};

}  // namespace zantrel::bench
