// The benchmark program's entry: every registered case, then the table of
// multiples of real time with each peer beside its counterpart.

#include <benchmark/benchmark.h>

#include <iostream>

#include "bench/real_time_table.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    zantrel::bench::RealTimeTableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable(std::cout);
    benchmark::Shutdown();
    return 0;
}
