// Whole plug-ins through our host: `process` at 48 kHz in 256-frame blocks,
// stereo, on each input of bench/bench_input.h; each of our bundles followed
// by the Debian zam-plugins bundles that do the same job (where there are
// any; for the channel strip, two of them in series), so the figures stand
// side by side.
// A plug-in without a stereo layout runs as two mono instances, one per
// channel, as hosts place mono effects on stereo tracks.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine_bench.h"
#include "bench/real_time_table.h"
#include "host/module.h"
#include "host/plugin_instance.h"

namespace {

using namespace zantrel;

const std::string kZamDir = "/usr/lib/vst3/";

std::string ours(const std::string& name) { return std::string(ZANTREL_VST3_DIR) + "/" + name + ".vst3"; }

struct Running {
    std::unique_ptr<host::Module> module;
    std::vector<std::unique_ptr<host::PluginInstance>> instances;  // destroyed before their module
};

// One stereo instance, or two mono ones; empty instances and a reason on failure.
Running start(const std::string& bundle, std::string& error) {
    Running r;
    r.module = host::Module::load(bundle, error);
    if (!r.module) return r;
    for (int channels : {2, 1, 1}) {
        auto plugin = host::PluginInstance::create(*r.module, error);
        if (!plugin) break;
        if (!plugin->setMainChannels(channels)) {
            if (channels == 1) error = "neither a stereo nor a mono layout";
            continue;
        }
        if (plugin->setupProcessing(bench::kRate, bench::kBlock) != Steinberg::kResultOk || !plugin->start()) {
            error = "set-up refused";
            break;
        }
        r.instances.push_back(std::move(plugin));
        if (channels == 2 || r.instances.size() == 2) return r;
    }
    r.instances.clear();
    return r;
}

// One block through a started plug-in, stereo or as two mono instances.
void processBlock(Running& r, const float* l, const float* rr, float* ol, float* orr, int n) {
    if (r.instances.size() == 1) {
        const float* in[] = {l, rr};
        float* out[] = {ol, orr};
        r.instances[0]->processBlock(in, out, n);
    } else {
        r.instances[0]->processBlock(&l, &ol, n);
        r.instances[1]->processBlock(&rr, &orr, n);
    }
}

// Bundles in series on a track, each taking the one before's output.
struct Chain {
    std::vector<Running> plugins;
    std::vector<float> left = std::vector<float>(bench::kBlock);
    std::vector<float> right = std::vector<float>(bench::kBlock);

    void block(const float* l, const float* r, float* ol, float* orr, int n) {
        processBlock(plugins[0], l, r, ol, orr, n);
        for (size_t i = 1; i < plugins.size(); ++i) {
            std::copy(ol, ol + n, left.begin());
            std::copy(orr, orr + n, right.begin());
            processBlock(plugins[i], left.data(), right.data(), ol, orr, n);
        }
    }

    // The whole of a signal, block by block, its output dropped.
    void play(const test::StereoSignal& in) {
        std::vector<float> outL(bench::kBlock), outR(bench::kBlock);
        for (size_t at = 0; at + bench::kBlock <= in.left.size(); at += bench::kBlock) {
            block(in.left.data() + at, in.right.data() + at, outL.data(), outR.data(), bench::kBlock);
        }
    }
};

// The input of a case: what is measured, and what plays before it.
struct Input {
    std::function<test::StereoSignal()> measured;
    std::function<test::StereoSignal()> before;  // null: nothing
};

Input inputNamed(const std::string& name) {
    if (name == "bright") return {[] { return bench::fullScaleBright(); }, nullptr};
    if (name == "huge") return {[] { return bench::hugeNoise(); }, nullptr};
    if (name == "afterLoud") {
        // Envelopes and filter states decay toward the smallest numbers a
        // double holds once a loud signal stops; measured on the silence
        // that follows, 20 s on.
        const auto silence = [] {
            const std::vector<float> zeros(static_cast<size_t>(bench::kRate) * 20, 0.0f);
            return test::StereoSignal{zeros, zeros};
        };
        return {silence, [silence] {
                    test::StereoSignal s = bench::fullScaleBright();
                    const test::StereoSignal quiet = silence();
                    s.left.insert(s.left.end(), quiet.left.begin(), quiet.left.end());
                    s.right.insert(s.right.end(), quiet.right.begin(), quiet.right.end());
                    return s;
                }};
    }
    return {[] { return bench::voiceLike(); }, nullptr};
}

void pluginCase(benchmark::State& state, const std::vector<std::string>& bundles, const std::string& input) {
    Chain chain;
    std::string label;
    for (const std::string& bundle : bundles) {
        std::string error;
        chain.plugins.push_back(start(bundle, error));
        if (chain.plugins.back().instances.empty()) {
            state.SkipWithError((bundle + ": " + error).c_str());
            return;
        }
        const bool stereo = chain.plugins.back().instances.size() == 1;
        label += (label.empty() ? "" : ", ") + std::string(stereo ? "stereo" : "two mono instances");
    }
    state.SetLabel(label);
    const Input in = inputNamed(input);
    if (in.before) chain.play(in.before());
    bench::runBlocks(state, in.measured(), [&](const float* l, const float* r, float* ol, float* orr, int n) {
        chain.block(l, r, ol, orr, n);
    });
}

// Every input in turn; on each, ours in the order of the table, each
// followed by its peer if it has one.
const bool registered = [] {
    for (const char* input : bench::kBenchInputs) {
        for (const bench::BenchBundle& b : bench::benchBundles()) {
            benchmark::RegisterBenchmark(bench::pluginCaseName(input, b.ours).c_str(), pluginCase,
                                         std::vector<std::string>{ours(b.ours)}, std::string(input));
            if (b.peerName == nullptr) continue;
            std::vector<std::string> peers;
            for (const char* p : b.peers) peers.push_back(kZamDir + p + ".vst3");
            benchmark::RegisterBenchmark(bench::pluginCaseName(input, b.peerName).c_str(), pluginCase, peers,
                                         std::string(input));
        }
    }
    return true;
}();

}  // namespace
