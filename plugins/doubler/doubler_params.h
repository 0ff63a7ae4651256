#pragma once
// The doubler's parameters, one row per ID: the table the processor's
// control mapping, the controller's registration and the value text all read.

#include <array>

#include "dsp/vocal_doubler.h"
#include "plugins/common/linear_params.h"

namespace zantrel {

inline constexpr Steinberg::uint32 kDoublerBypassId = 10;
inline constexpr Steinberg::uint32 kDoublerFirstMeterId = 11;
inline constexpr size_t kDoublerStoredParams = 11;  // IDs 0..10 are stored; the meters are not
inline constexpr size_t kDoublerMeters = 4;

inline constexpr std::array<LinearParam, kDoublerStoredParams + kDoublerMeters> kDoublerParams = {{
    {"Voice A delay", "ms", 18.0 / 79.0, 1.0, 79.0, 1},
    {"Voice A drift", "ms", 1.2 / 6.0, 0.0, 6.0, 2},
    {"Voice A level", "dB", 5.0 / 6.0, -24.0, 24.0, 1},
    {"Voice B delay", "ms", 33.0 / 79.0, 1.0, 79.0, 1},
    {"Voice B drift", "ms", 0.3, 0.0, 6.0, 2},
    {"Voice B level", "dB", 5.0 / 6.0, -24.0, 24.0, 1},
    {"Tone", "Hz", 0.5, 1000.0, 15000.0, 0},
    {"Width", "%", 0.85, 0.0, 100.0, 0},
    {"Mix", "%", 0.45, 0.0, 100.0, 0},
    {"Output", "dB", 0.5, -18.0, 36.0, 1},
    {"Bypass", nullptr, 0.0, 0.0, 1.0, 0, ParamRole::bypass},
    {"Input peak", "dBFS", 0.0, -60.0, 60.0, 1, ParamRole::meter},
    {"Output peak", "dBFS", 0.0, -60.0, 60.0, 1, ParamRole::meter},
    {"Voice A peak", "dBFS", 0.0, -60.0, 60.0, 1, ParamRole::meter},
    {"Voice B peak", "dBFS", 0.0, -60.0, 60.0, 1, ParamRole::meter},
}};

using DoublerParams = std::array<double, kDoublerStoredParams>;

inline constexpr DoublerParams kDoublerDefaults = linearDefaults<kDoublerStoredParams>(kDoublerParams);

// The engine's controls for a block. Width and mix go in as shares (the
// normalised value itself), not as the percent the text shows.
inline DoublerControls doublerControls(const DoublerParams& p) {
    const auto& t = kDoublerParams;
    DoublerControls c;
    c.delayA = t[0].plain(p[0]);
    c.driftA = t[1].plain(p[1]);
    c.levelA = t[2].plain(p[2]);
    c.delayB = t[3].plain(p[3]);
    c.driftB = t[4].plain(p[4]);
    c.levelB = t[5].plain(p[5]);
    c.tone = t[6].plain(p[6]);
    c.width = p[7];
    c.mix = p[8];
    c.output = t[9].plain(p[9]);
    c.bypass = p[kDoublerBypassId] >= 0.5;
    return c;
}

}  // namespace zantrel
