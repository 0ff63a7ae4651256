#pragma once
// The two sides of the pitch quality tables: our bundles, loaded through our
// host from a bundle folder, and x42's fat1 through lilv, each fed one mono
// line at a time in blocks of 256.

#include <memory>
#include <string>
#include <vector>

#include "host/module.h"
#include "host/plugin_instance.h"

namespace zantrel::bench {

inline constexpr int kQualityBlock = 256;
inline constexpr int kOurDelay = 1023;  // the corrector's output lags by this many frames

// Our corrector hard-tuning chromatically at its fastest: Retune speed 0,
// Flex tune 0, Mix 100 % (IDs and normalised values).
inline const std::vector<host::ParamPoint>& ourHardTune() {
    static const std::vector<host::ParamPoint> points = {{2, 0, 0.0}, {3, 0, 0.0}, {5, 0, 1.0}};
    return points;
}

// Where our bundles are: the corrector's bundle, and the harmony's beside it.
struct OurBundles {
    std::string corrector;
    std::string harmony;
};
// From a ZantrelPitchCorrector.vst3 folder (the harmony is looked for in the
// same folder), or this build's.
OurBundles ourBundles(const std::string& correctorBundle);

// An instance of one of ours set up at `rate` with `channels` main channels
// and started; null (after a message) when it cannot be.
struct OurInstance {
    std::unique_ptr<host::Module> module;
    std::unique_ptr<host::PluginInstance> plugin;
    explicit operator bool() const { return plugin != nullptr; }
};
OurInstance openOurs(const std::string& bundle, double rate, int channels);

// `in` through our corrector with `settings`; empty on failure.
std::vector<float> renderOurs(const std::string& bundle, const std::vector<float>& in, double rate,
                              const std::vector<host::ParamPoint>& settings);

struct Fat1Output {
    std::vector<float> samples;
    int delay = 0;
};
// `in` through fat1 at its defaults, or hard-tuning (its fastest filter, fast
// mode, full correction) when `hardTune`; empty samples on failure.
Fat1Output renderFat1(const std::vector<float>& in, double rate, bool hardTune);

}  // namespace zantrel::bench
