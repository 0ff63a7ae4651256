#pragma once
// The pitch corrector's factory presets: six settings of the parameters that
// shape how a voice is corrected. A preset is no program of the host and is
// never stored; the editor works out which one the current values match.

#include <array>
#include <cstdint>

#include "plugins/pitch/pitch_params.h"

namespace zantrel {

// The parameters a preset sets, in the order of PitchPreset::values.
inline constexpr std::array<uint32_t, 6> kPitchPresetIds = {kPitchRetuneSpeed, kPitchFlexTune,       kPitchHumanize,
                                                            kPitchMix,         kPitchFormantBalance, kPitchVibrato};

struct PitchPreset {
    const char* name;
    const char* description;
    std::array<double, kPitchPresetIds.size()> values;  // normalised
};

inline constexpr std::array<PitchPreset, 6> pitchPresets = {{
    {"Default", "Balanced starting point", {0.25, 0.15, 0.0, 1.0, 0.0, 0.5}},
    {"Natural", "Gentle correction", {0.48, 0.48, 0.34, 0.9, 0.15, 0.5}},
    {"Smooth Lead", "Steady lead vocal", {0.3, 0.3, 0.25, 1.0, 0.15, 0.5}},
    {"Tight Lead", "Quick correction", {0.1, 0.08, 0.08, 1.0, 0.1, 0.5}},
    {"Hard Tune", "Sharp note transitions", {0.01, 0.0, 0.0, 1.0, 0.0, 0.5}},
    {"Light Blend", "Half-wet pitch blend", {0.65, 0.55, 0.4, 0.5, 0.0, 0.5}},
}};

}  // namespace zantrel
