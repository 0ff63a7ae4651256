// Whole plug-ins through our host: `process` on the stereo voice at 48 kHz in
// 256-frame blocks, each of our bundles followed by the Debian zam-plugins
// bundle that does the same job (where there is one; for the channel strip,
// two of them in series), so the figures stand side by side.
// A plug-in without a stereo layout runs as two mono instances, one per
// channel, as hosts place mono effects on stereo tracks.

#include <algorithm>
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

// The bundles one after another on every block, each taking the one
// before's output, as plug-ins in series on a track.
void pluginChain(benchmark::State& state, const std::vector<std::string>& bundles) {
    std::vector<Running> chain;
    std::string label;
    for (const std::string& bundle : bundles) {
        std::string error;
        chain.push_back(start(bundle, error));
        if (chain.back().instances.empty()) {
            state.SkipWithError((bundle + ": " + error).c_str());
            return;
        }
        const bool stereo = chain.back().instances.size() == 1;
        label += (label.empty() ? "" : ", ") + std::string(stereo ? "stereo" : "two mono instances");
    }
    state.SetLabel(label);
    std::vector<float> left(bench::kBlock), right(bench::kBlock);
    bench::runBlocks(state, bench::voiceLike(), [&](const float* l, const float* rr, float* ol, float* orr, int n) {
        processBlock(chain[0], l, rr, ol, orr, n);
        for (size_t i = 1; i < chain.size(); ++i) {
            std::copy(ol, ol + n, left.begin());
            std::copy(orr, orr + n, right.begin());
            processBlock(chain[i], left.data(), right.data(), ol, orr, n);
        }
    });
}

void pluginProcess(benchmark::State& state, const std::string& bundle) { pluginChain(state, {bundle}); }

// The compressor's side chain and envelope decay toward the smallest numbers
// a double holds once the voice stops; measured on that silence.
void pluginSilenceAfterVoice(benchmark::State& state, const std::string& bundle) {
    std::string error;
    Running r = start(bundle, error);
    if (r.instances.size() != 1) {
        state.SkipWithError((bundle + ": " + error).c_str());
        return;
    }
    host::PluginInstance& plugin = *r.instances[0];
    const test::StereoSignal voice = bench::voiceLike();
    const std::vector<float> silence(static_cast<size_t>(bench::kRate) * 20, 0.0f);
    std::vector<std::vector<float>> out;
    plugin.processAll({voice.left, voice.right}, out, bench::kBlock);
    plugin.processAll({silence, silence}, out, bench::kBlock);
    const std::vector<float> block(bench::kBlock, 0.0f);
    bench::runBlocks(state, test::StereoSignal{block, block},
                     [&](const float* l, const float* rr, float* ol, float* orr, int n) {
                         const float* in[] = {l, rr};
                         float* o[] = {ol, orr};
                         plugin.processBlock(in, o, n);
                     });
}

// Ours in the order of the effect kinds, each followed by its peer if it has one.
const bool registered = [] {
    const char* const bundles[] = {"ZantrelVocalReverb", "ZantrelAutoKey", "ZantrelHarmony", "ZantrelVocoder",
                                   "ZantrelDeEsser", "ZantrelVocalCompressor", "ZantrelVocalEQ",
                                   "ZantrelRadioVoice", "ZantrelRobotVox", "ZantrelAutoWah", "ZantrelPulseTremolo"};
    for (const char* name : bundles) {
        benchmark::RegisterBenchmark((std::string("pluginProcess/") + name).c_str(), pluginProcess, ours(name));
        const char* peer = bench::peerOf(name);
        if (peer != nullptr) {
            benchmark::RegisterBenchmark((std::string("pluginProcess/") + peer).c_str(), pluginProcess,
                                         kZamDir + peer + ".vst3");
        }
    }
    // No zam-plugins bundle corrects pitch, so this one stands alone.
    benchmark::RegisterBenchmark("pluginProcess/ZantrelPitchCorrector", pluginProcess, ours("ZantrelPitchCorrector"));
    benchmark::RegisterBenchmark("pluginProcess/ZantrelDoubler", pluginProcess, ours("ZantrelDoubler"));
    benchmark::RegisterBenchmark("pluginProcess/ZamDelay", pluginProcess, kZamDir + "ZamDelay.vst3");
    // A channel strip against its peers in series: an equaliser, then a compressor.
    benchmark::RegisterBenchmark("pluginProcess/ZantrelVoiceChain", pluginProcess, ours("ZantrelVoiceChain"));
    benchmark::RegisterBenchmark("pluginProcess/ZamEQ2_then_ZamComp", pluginChain,
                                 std::vector<std::string>{kZamDir + "ZamEQ2.vst3", kZamDir + "ZamComp.vst3"});
    benchmark::RegisterBenchmark("pluginSilenceAfterVoice/ZantrelVocalCompressor", pluginSilenceAfterVoice,
                                 ours("ZantrelVocalCompressor"));
    return true;
}();

}  // namespace
