#pragma once
// The closing table of the benchmark program: each of our bundles on each
// input as a multiple of real time, beside its peer's figures from the same
// run. The table goes wherever the chosen format's reports do not.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zantrel::bench {

// One of our bundles and the Debian zam-plugins bundles that do its job (one,
// two in series, or none), measured under peerName.
struct BenchBundle {
    const char* ours;
    std::vector<const char*> peers;
    const char* peerName;  // null when there are no peers
};
const std::vector<BenchBundle>& benchBundles();

// The inputs every bundle is measured on (see bench/bench_input.h), as the
// middle part of a case's name: "plugin/<input>/<bundle or peer name>".
inline constexpr const char* kBenchInputs[] = {"voice", "bright", "huge", "afterLoud"};
std::string pluginCaseName(std::string_view input, std::string_view bundle);

// The value of the last --benchmark_format=... among the arguments, or "console".
std::string benchmarkFormat(int argc, char** argv);

// Hands every report to the reporter of the chosen format and keeps each
// run's items per second, so the table can be printed once all runs are done.
class RealTimeTableReporter : public benchmark::BenchmarkReporter {
public:
    // "console" (coloured only on a terminal, as the library's own), "json" or "csv".
    explicit RealTimeTableReporter(const std::string& format);
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;
    // One row per bundle of ours that ran (its peer's two beneath it);
    // repeated runs count by their median.
    void printTable(std::ostream& out) const;

private:
    std::unique_ptr<benchmark::BenchmarkReporter> format_;
    std::map<std::string, std::vector<double>> itemsPerSecond_;
    std::map<std::string, double> medians_;  // from the library's aggregates, when only those are reported
};

}  // namespace zantrel::bench
