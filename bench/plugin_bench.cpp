// Whole plug-ins through our host: `process` on the stereo voice at 48 kHz in
// 256-frame blocks, each of our bundles followed by the Debian zam-plugins
// bundle that does the same job (where there is one), so the two figures
// stand side by side.
// A plug-in without a stereo layout runs as two mono instances, one per
// channel, as hosts place mono effects on stereo tracks.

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

void pluginProcess(benchmark::State& state, const std::string& bundle) {
    std::string error;
    Running r = start(bundle, error);
    if (r.instances.empty()) {
        state.SkipWithError((bundle + ": " + error).c_str());
        return;
    }
    const bool stereo = r.instances.size() == 1;
    state.SetLabel(stereo ? "stereo" : "two mono instances");
    bench::runBlocks(state, bench::voiceLike(), [&](const float* l, const float* rr, float* ol, float* orr, int n) {
        if (stereo) {
            const float* in[] = {l, rr};
            float* out[] = {ol, orr};
            r.instances[0]->processBlock(in, out, n);
        } else {
            r.instances[0]->processBlock(&l, &ol, n);
            r.instances[1]->processBlock(&rr, &orr, n);
        }
    });
}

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
    benchmark::RegisterBenchmark("pluginSilenceAfterVoice/ZantrelVocalCompressor", pluginSilenceAfterVoice,
                                 ours("ZantrelVocalCompressor"));
    return true;
}();

}  // namespace
