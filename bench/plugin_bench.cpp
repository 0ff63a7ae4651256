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

BENCHMARK_CAPTURE(pluginProcess, ZantrelVocalEQ, ours("ZantrelVocalEQ"));
BENCHMARK_CAPTURE(pluginProcess, ZamEQ2, kZamDir + "ZamEQ2.vst3");
BENCHMARK_CAPTURE(pluginProcess, ZantrelVocalCompressor, ours("ZantrelVocalCompressor"));
BENCHMARK_CAPTURE(pluginProcess, ZamComp, kZamDir + "ZamComp.vst3");
BENCHMARK_CAPTURE(pluginProcess, ZantrelVocalReverb, ours("ZantrelVocalReverb"));
BENCHMARK_CAPTURE(pluginProcess, ZamVerb, kZamDir + "ZamVerb.vst3");
// No zam-plugins bundle corrects pitch, so this one stands alone.
BENCHMARK_CAPTURE(pluginProcess, ZantrelPitchCorrector, ours("ZantrelPitchCorrector"));

}  // namespace
