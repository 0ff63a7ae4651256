#pragma once
// The effect kinds of the shared core and the constant control table of each.
// Row index, control index and parameter ID are the same number throughout.

#include <array>
#include <cstdint>

namespace zantrel {

enum class FxKind : int32_t {
    reverb = 1,
    autoKey = 2,
    harmony = 3,
    vocoder = 4,
    deEsser = 5,
    compressor = 6,
    equalizer = 7,
    radioVoice = 8,
    robotVox = 9,
    autoWah = 10,
    tremolo = 11,
};

inline constexpr int kFxControlCount = 12;

struct FxControl {
    const char* title;  // null in the unused rows
    const char* unit;   // "" when the control has no unit; null in the unused rows
    double min;
    double max;
    double defaultValue;
    uint8_t logarithmic;  // only the value 1 selects the logarithmic curve
    int32_t steps;        // 0 continuous, 1 On/Off, N > 1 the N + 1 integers min..max
};

struct FxSpec {
    const char* name;
    const char* subtitle;
    int32_t count;  // used rows are 0 .. count - 1, the rest are all zero
    std::array<FxControl, kFxControlCount> controls;
};

// Plain control values of an engine, in the kind's row order.
using FxControls = std::array<double, kFxControlCount>;

const FxSpec& fxSpec(FxKind kind);

// Plain value to normalised 0..1; a NaN plain value gives NaN.
double fxNormalize(const FxControl& control, double plain);
// Normalised to plain; neither clamps nor rounds.
double fxDenormalize(const FxControl& control, double normalized);

}  // namespace zantrel
