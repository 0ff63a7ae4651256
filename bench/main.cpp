// The benchmark program's entry: every registered case, reported in the
// format asked for (--benchmark_format), then the table of multiples of real
// time with each peer beside its counterpart — on standard output after the
// console format, on standard error after the others, so what they write to
// standard output stays whole.

#include <benchmark/benchmark.h>

#include <iostream>
#include <string>

#include "bench/real_time_table.h"

int main(int argc, char** argv) {
    const std::string format = zantrel::bench::benchmarkFormat(argc, argv);
    if (format != "console" && format != "json" && format != "csv") {
        std::cerr << "unknown --benchmark_format " << format << " (console, json or csv)\n";
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    zantrel::bench::RealTimeTableReporter reporter(format);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable(format == "console" ? std::cout : std::cerr);
    benchmark::Shutdown();
    return 0;
}
