#pragma once
// The voice chain's parameters, one row per ID: the table the processor's
// control mapping, the controller's registration and the value text all read.

#include <array>

#include "dsp/voice_chain.h"
#include "plugins/common/linear_params.h"

namespace zantrel {

inline constexpr Steinberg::uint32 kVoiceBypassId = 9;
inline constexpr Steinberg::uint32 kVoiceFirstMeterId = 10;
inline constexpr size_t kVoiceStoredParams = 10;  // IDs 0..9 are stored; the meters are not
inline constexpr size_t kVoiceMeters = 3;
// The gain-reduction meter spans 0..24 dB.
inline constexpr double kVoiceReductionRangeDb = 24.0;

inline constexpr std::array<LinearParam, kVoiceStoredParams + kVoiceMeters> kVoiceParams = {{
    {"High-pass", "Hz", 0.2, 20.0, 300.0, 0},
    {"De-ess", "%", 0.35, 0.0, 100.0, 0},
    {"Threshold", "dB", 0.7, -60.0, 60.0, 1},
    {"Ratio", ":1", 2.0 / 11.0, 1.0, 11.0, 1},
    {"Attack", "ms", 0.099, 0.1, 100.0, 1},
    {"Release", "ms", 0.18, 10.0, 500.0, 1},
    {"Presence", "dB", 0.5, -12.0, 24.0, 1},
    {"Output", "dB", 0.5, -24.0, 48.0, 1},
    {"Mix", "%", 1.0, 0.0, 100.0, 0},
    {"Bypass", nullptr, 0.0, 0.0, 1.0, 0, ParamRole::bypass},
    {"Input peak", "dBFS", 0.0, -60.0, 60.0, 1, ParamRole::meter},
    {"Output peak", "dBFS", 0.0, -60.0, 60.0, 1, ParamRole::meter},
    {"Gain reduction", "dB", 0.0, 0.0, kVoiceReductionRangeDb, 1, ParamRole::meter},
}};

using VoiceParams = std::array<double, kVoiceStoredParams>;

inline constexpr VoiceParams kVoiceDefaults = linearDefaults<kVoiceStoredParams>(kVoiceParams);

// The chain's controls for a block. De-ess and mix go in as shares (the
// normalised value itself), not as the percent the text shows.
inline Controls voiceControls(const VoiceParams& p) {
    const auto& t = kVoiceParams;
    Controls c;
    c.highPass = t[0].plain(p[0]);
    c.deEss = p[1];
    c.threshold = t[2].plain(p[2]);
    c.ratio = t[3].plain(p[3]);
    c.attack = t[4].plain(p[4]);
    c.release = t[5].plain(p[5]);
    c.presence = t[6].plain(p[6]);
    c.output = t[7].plain(p[7]);
    c.mix = p[8];
    c.bypass = p[kVoiceBypassId] >= 0.5;
    return c;
}

}  // namespace zantrel
