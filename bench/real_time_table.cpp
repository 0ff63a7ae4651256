/*
 * Reports benchmark results as usual and also turns them into a table of multiples of real time.
 * RealTimeTableReporter passes each call on to a JSON, CSV or console reporter chosen from the
 * format string. Along the way it keeps items_per_second per run name, from each iteration run and
 * from any median aggregate. printTable divides those stored rates by the sample rate for each
 * bundle in benchBundles, its peer and their ratio, and then for the engine rows. Results are
 * looked up by name, so the plug-in cases must be registered under pluginCaseName.
 */
#include "bench/real_time_table.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace zantrel::bench {

namespace {

// Takes a copy to sort; an even count averages the middle pair, so {1, 2, 3, 4} gives 2.5.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The engine cases that have a peer of their own, one channel at their rate.
struct EngineRow {
    const char* label;
    const char* ours;
    const char* peer;
    const char* peerLabel;
    double rate;
};
// The ours and peer strings must match registered benchmark names, since printTable looks results
// up by them.
constexpr EngineRow kEngineRows[] = {
    {"Pitch corrector engine, 1 channel 44.1 kHz", "BM_PitchCorrector/44100", "BM_Fat1/44100", "x42 fat1", 44100.0},
    {"Pitch corrector engine, 1 channel 48 kHz", "BM_PitchCorrector/48000", "BM_Fat1/48000", "x42 fat1", 48000.0},
};

}  // namespace

// Each entry names our bundle, the peer bundles run in series against it, and the peer case's
// name. A null peer name means no peer case is registered or printed.
const std::vector<BenchBundle>& benchBundles() {
    static const std::vector<BenchBundle> bundles = {
        {"ZantrelVocalReverb", {"ZamVerb"}, "ZamVerb"},
        {"ZantrelAutoKey", {}, nullptr},
        {"ZantrelHarmony", {}, nullptr},
        {"ZantrelVocoder", {}, nullptr},
        {"ZantrelDeEsser", {}, nullptr},
        {"ZantrelVocalCompressor", {"ZamComp"}, "ZamComp"},
        {"ZantrelVocalEQ", {"ZamEQ2"}, "ZamEQ2"},
        {"ZantrelRadioVoice", {}, nullptr},
        {"ZantrelRobotVox", {}, nullptr},
        {"ZantrelAutoWah", {}, nullptr},
        {"ZantrelPulseTremolo", {}, nullptr},
        // No zam-plugins bundle corrects pitch.
        {"ZantrelPitchCorrector", {}, nullptr},
        {"ZantrelDoubler", {"ZamDelay"}, "ZamDelay"},
        // A channel strip against its peers in series: an equaliser, then a compressor.
        {"ZantrelVoiceChain", {"ZamEQ2", "ZamComp"}, "ZamEQ2+ZamComp"},
    };
    return bundles;
}

// Input bright and bundle ZamComp give plugin/bright/ZamComp.
std::string pluginCaseName(std::string_view input, std::string_view bundle) {
    return "plugin/" + std::string(input) + "/" + std::string(bundle);
}

std::string benchmarkFormat(int argc, char** argv) {
    constexpr std::string_view kFlag = "--benchmark_format=";
    std::string format = "console";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The last --benchmark_format= argument wins; without one, the console format is kept.
        if (arg.substr(0, kFlag.size()) == kFlag) format = arg.substr(kFlag.size());
    }
    return format;
}

RealTimeTableReporter::RealTimeTableReporter(const std::string& format) {
    if (format == "json") {
        format_ = std::make_unique<benchmark::JSONReporter>();
    } else if (format == "csv") {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // still offered by the flag, so offered here
        format_ = std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
    } else {
        using Console = benchmark::ConsoleReporter;
        // Colour is used only when standard output is a terminal.
        format_ = std::make_unique<Console>(isatty(STDOUT_FILENO) ? Console::OO_Color : Console::OO_None);
    }
}

bool RealTimeTableReporter::ReportContext(const Context& context) { return format_->ReportContext(context); }

void RealTimeTableReporter::Finalize() { format_->Finalize(); }

void RealTimeTableReporter::ReportRuns(const std::vector<Run>& runs) {
    format_->ReportRuns(runs);
    // Failed runs and runs without an items_per_second counter are ignored. Iteration runs add
    // each value to a list, and a median aggregate replaces the stored median.
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        const auto it = run.counters.find("items_per_second");
        if (it == run.counters.end()) continue;
        if (run.run_type == Run::RT_Iteration) {
            itemsPerSecond_[run.run_name.str()].push_back(it->second.value);
        } else if (run.aggregate_name == "median") {
            medians_[run.run_name.str()] = it->second.value;
        }
    }
}

void RealTimeTableReporter::printTable(std::ostream& out) const {
    // The multiple of real time of a case, or -1 when it did not run.
    auto multiple = [&](const std::string& name, double rate) {
        // A median aggregate, present when repetitions ran, wins over the median of single
        // iterations. For example, 2400000 frames per second at 48 kHz gives 50.
        if (const auto m = medians_.find(name); m != medians_.end()) return m->second / rate;
        const auto it = itemsPerSecond_.find(name);
        return it == itemsPerSecond_.end() ? -1.0 : median(it->second) / rate;
    };
    char cell[32];
    auto row = [&](const std::string& label, auto&& value) {
        std::string line = label;
        // Labels are padded to at least 24 columns, and each input then gets an 11-wide cell.
        line.resize(std::max<size_t>(line.size(), 24), ' ');
        bool any = false;
        for (const char* input : kBenchInputs) {
            const std::string text = value(input);
            any = any || !text.empty();
            std::snprintf(cell, sizeof cell, " %11s", text.empty() ? "-" : text.c_str());
            line += cell;
        }
        // A row whose cells are all empty is left out.
        if (any) out << line << "\n";
    };
    auto times = [](double x) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0fx", x);
        return x < 0.0 ? std::string() : std::string(text);
    };
    out << "\nMultiple of real time (frames per second / sample rate), each bundle stereo 48 kHz in 256-frame\n"
           "blocks through our host; its zam-plugins peer from the same run beneath it, then ours/peer\n";
    row("bundle", [](const char* input) { return std::string(input); });
    for (const BenchBundle& b : benchBundles()) {
        auto ours = [&](const char* input) { return multiple(pluginCaseName(input, b.ours), 48000.0); };
        // Skipping seven characters drops the Zantrel prefix, so ZantrelVocalReverb prints as
        // VocalReverb.
        row(b.ours + 7, [&](const char* input) { return times(ours(input)); });
        if (b.peerName == nullptr) continue;
        auto peer = [&](const char* input) { return multiple(pluginCaseName(input, b.peerName), 48000.0); };
        row(std::string("  ") + b.peerName, [&](const char* input) { return times(peer(input)); });
        row("  ours/peer", [&](const char* input) {
            const double o = ours(input);
            const double p = peer(input);
            // The cell is blank when either side has no result, and also when the peer's rate is
            // zero.
            if (o < 0.0 || p <= 0.0) return std::string();
            char text[32];
            std::snprintf(text, sizeof text, "%.2f", o / p);
            return std::string(text);
        });
    }
    char line[160];
    for (const EngineRow& e : kEngineRows) {
        const double ours = multiple(e.ours, e.rate);
        const double peer = multiple(e.peer, e.rate);
        // An engine row is printed only when ours ran, and the peer and ratio appear only when the
        // peer ran too.
        if (ours < 0.0) continue;
        if (peer > 0.0) {
            std::snprintf(line, sizeof line, "%-44s %9.0fx   %-10s %9.0fx  ours/peer %.2f\n", e.label, ours,
                          e.peerLabel, peer, ours / peer);
        } else {
            std::snprintf(line, sizeof line, "%-44s %9.0fx\n", e.label, ours);
        }
        out << line;
    }
}

}  // namespace zantrel::bench
