/*
 * Produces the renders the quality tables compare. ourBundles places the harmony bundle in the
 * same folder as the corrector bundle. openOurs loads a bundle and sets up and starts an instance
 * at the given rate with kQualityBlock frames. renderOurs feeds one mono line through the
 * corrector and keeps the first output channel, and renderFat1 feeds the same line to fat1 block
 * by block with flush-to-zero held and records its latency as the delay. openOurs, renderOurs and
 * renderFat1 give an empty result on failure.
 */
#include "bench/pitch_quality_renders.h"

#include <algorithm>
#include <cstdio>

#include "bench/fat1_host.h"
#include "plugins/common/flush_to_zero.h"

namespace zantrel::bench {

OurBundles ourBundles(const std::string& correctorBundle) {
    OurBundles b;
    const std::string folder = std::string(ZANTREL_VST3_DIR);
    b.corrector = correctorBundle.empty() ? folder + "/ZantrelPitchCorrector.vst3" : correctorBundle;
    std::string parent = b.corrector;
    while (!parent.empty() && parent.back() == '/') parent.pop_back();
    const size_t slash = parent.rfind('/');
    parent = slash == std::string::npos ? std::string(".") : parent.substr(0, slash);
    b.harmony = parent + "/ZantrelHarmony.vst3";
    return b;
}

OurInstance openOurs(const std::string& bundle, double rate, int channels) {
    OurInstance o;
    std::string error;
    o.module = host::Module::load(bundle, error);
    if (!o.module) {
        std::fprintf(stderr, "%s: %s\n", bundle.c_str(), error.c_str());
        return o;
    }
    o.plugin = host::PluginInstance::create(*o.module, error);
    if (!o.plugin || !o.plugin->setMainChannels(channels) ||
        o.plugin->setupProcessing(rate, kQualityBlock) != Steinberg::kResultOk || !o.plugin->start()) {
        std::fprintf(stderr, "%s: cannot set up at %.0f Hz %s\n", bundle.c_str(), rate, error.c_str());
        // The module stays loaded but the instance is dropped, so the returned OurInstance tests
        // false.
        o.plugin.reset();
    }
    return o;
}

std::vector<float> renderOurs(const std::string& bundle, const std::vector<float>& in, double rate,
                              const std::vector<host::ParamPoint>& settings) {
    OurInstance o = openOurs(bundle, rate, 1);
    if (!o) return {};
    std::vector<std::vector<float>> out;
    if (o.plugin->processAll({in}, out, kQualityBlock, settings) != Steinberg::kResultOk || out.empty()) return {};
    return out[0];
}

Fat1Output renderFat1(const std::vector<float>& in, double rate, bool hardTune) {
    Fat1 fat1(rate);
    if (!fat1.error().empty()) {
        std::fprintf(stderr, "%s\n", fat1.error().c_str());
        return {};
    }
    if (hardTune) {
        fat1.setControl("filter", 0.02f);
        fat1.setControl("fastmode", 1.0f);
        fat1.setControl("corr", 1.0f);
    }
    const ScopedFlushToZero flushToZero;
    Fat1Output out;
    out.samples.resize(in.size());
    // The last block takes whatever is left: 1000 samples run as 256, 256, 256 and 232.
    for (size_t at = 0; at < in.size(); at += kQualityBlock) {
        const int n = static_cast<int>(std::min<size_t>(kQualityBlock, in.size() - at));
        fat1.run(in.data() + at, out.samples.data() + at, n);
    }
    out.delay = fat1.latency();
    return out;
}

}  // namespace zantrel::bench
