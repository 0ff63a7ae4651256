#pragma once
// The range of sample rates every engine and plug-in prepares for. A host may
// offer anything, NaN included; every rate coefficient and buffer size is
// derived from the clamped value, so the clamp must never let NaN through.

namespace zantrel {

inline constexpr double kMinSampleRate = 22050.0;
inline constexpr double kMaxSampleRate = 192000.0;

// NaN falls to the minimum: both plain comparisons are false for NaN, so the
// test is written as "not at least the minimum".
constexpr double clampSampleRate(double rate) {
    if (!(rate >= kMinSampleRate)) return kMinSampleRate;
    if (rate > kMaxSampleRate) return kMaxSampleRate;
    return rate;
}

}  // namespace zantrel
