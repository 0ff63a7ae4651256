#pragma once
// The core's one rule for samples crossing its boundary: a non-finite value
// becomes silence and anything else is kept within +-8 (about +18 dBFS), so a
// runaway filter can never hand the host an infinity or a NaN.

#include <cmath>

namespace zantrel {

inline constexpr double kSampleLimit = 8.0;

inline float guardSample(double x) {
    if (std::fabs(x) <= kSampleLimit) return static_cast<float>(x);  // the usual case; NaN fails it too
    if (!std::isfinite(x)) return 0.0f;
    return static_cast<float>(x > 0.0 ? kSampleLimit : -kSampleLimit);
}

// Rounds to the nearest integer with halves away from zero, the system's one
// rounding rule for counts, indices, notes and stepped values.
inline long roundHalfAway(double x) { return std::lround(x); }

}  // namespace zantrel
