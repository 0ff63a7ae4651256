#pragma once
// The sample rates the engines run at their true speed. A processor refuses
// any other rate at set-up; the engines still clamp whatever reaches them, so
// a direct caller's NaN or absurd rate never makes a coefficient or a buffer
// size meaningless.

namespace zantrel {

struct SampleRateRange {
    double lowest;
    double highest;

    // NaN falls to the lowest rate: both plain comparisons are false for NaN,
    // so the test is written as "not at least the lowest".
    constexpr double clamp(double rate) const {
        if (!(rate >= lowest)) return lowest;
        if (rate > highest) return highest;
        return rate;
    }
    // False for NaN and the infinities as well.
    constexpr bool holds(double rate) const { return rate >= lowest && rate <= highest; }
};

// Every engine's time constants follow the rate over this whole range.
inline constexpr SampleRateRange kEngineRates{8000.0, 384000.0};
// The pitch shifter's taps sweep at most 2046 samples (at 384 kHz no voice
// below 375 Hz could be shifted), and its detector's input ring holds the
// refinement's reach only up to a decimation of 17, the one of 192 kHz.
inline constexpr SampleRateRange kPitchShiftRates{8000.0, 192000.0};

inline constexpr double kMinSampleRate = kEngineRates.lowest;
inline constexpr double kMaxSampleRate = kEngineRates.highest;

constexpr double clampSampleRate(double rate) { return kEngineRates.clamp(rate); }

}  // namespace zantrel
