#include "bench/real_time_table.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace zantrel::bench {

namespace {

struct Peer {
    const char* ours;
    const char* peer;
};

constexpr Peer kZamPeers[] = {
    {"ZantrelVocalEQ", "ZamEQ2"},
    {"ZantrelVocalCompressor", "ZamComp"},
    {"ZantrelVocalReverb", "ZamVerb"},
};

struct Row {
    std::string label;
    std::string ours;
    std::string peer;  // empty: no peer
    std::string peerLabel;
    double framesPerSecond;  // the rate the case runs at: its real time
};

std::vector<Row> tableRows() {
    std::vector<Row> rows;
    const char* const bundles[] = {"ZantrelVocalReverb",  "ZantrelAutoKey",   "ZantrelHarmony",
                                   "ZantrelVocoder",      "ZantrelDeEsser",   "ZantrelVocalCompressor",
                                   "ZantrelVocalEQ",      "ZantrelRadioVoice", "ZantrelRobotVox",
                                   "ZantrelAutoWah",      "ZantrelPulseTremolo"};
    for (const char* b : bundles) {
        const char* peer = peerOf(b);
        rows.push_back({std::string(b + 7) + " (bundle, stereo 48 kHz)", std::string("pluginProcess/") + b,
                        peer != nullptr ? std::string("pluginProcess/") + peer : "", peer != nullptr ? peer : "",
                        48000.0});
    }
    rows.push_back({"PitchCorrector (bundle, stereo 48 kHz)", "pluginProcess/ZantrelPitchCorrector", "", "", 48000.0});
    rows.push_back({"VocalCompressor on silence after voice", "pluginSilenceAfterVoice/ZantrelVocalCompressor", "",
                    "", 48000.0});
    rows.push_back({"Pitch corrector engine, 1 channel 44.1 kHz", "BM_PitchCorrector/44100", "BM_Fat1/44100",
                    "x42 fat1", 44100.0});
    rows.push_back({"Pitch corrector engine, 1 channel 48 kHz", "BM_PitchCorrector/48000", "BM_Fat1/48000",
                    "x42 fat1", 48000.0});
    return rows;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

const char* peerOf(std::string_view bundle) {
    for (const Peer& p : kZamPeers) {
        if (bundle == p.ours) return p.peer;
    }
    return nullptr;
}

RealTimeTableReporter::RealTimeTableReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

void RealTimeTableReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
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
    auto multiple = [&](const std::string& name, double rate) {
        if (const auto m = medians_.find(name); m != medians_.end()) return m->second / rate;
        const auto it = itemsPerSecond_.find(name);
        return it == itemsPerSecond_.end() ? -1.0 : median(it->second) / rate;
    };
    char line[160];
    out << "\nMultiple of real time (frames per second / sample rate), peers from the same run\n";
    std::snprintf(line, sizeof line, "%-44s %10s   %-14s %10s %11s\n", "ours", "x real", "peer", "x real",
                  "ours/peer");
    out << line;
    for (const Row& row : tableRows()) {
        const double ours = multiple(row.ours, row.framesPerSecond);
        if (ours < 0.0) continue;
        const double peer = row.peer.empty() ? -1.0 : multiple(row.peer, row.framesPerSecond);
        if (peer > 0.0) {
            std::snprintf(line, sizeof line, "%-44s %9.0fx   %-14s %9.0fx %11.2f\n", row.label.c_str(), ours,
                          row.peerLabel.c_str(), peer, ours / peer);
        } else {
            std::snprintf(line, sizeof line, "%-44s %9.0fx\n", row.label.c_str(), ours);
        }
        out << line;
    }
}

}  // namespace zantrel::bench
