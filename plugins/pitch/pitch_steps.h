#pragma once
// How a normalised value reads as one of a parameter's steps, shared by the
// processor, the value text and the editor's views. The views read whatever
// the controller holds, so a value that is not a number reads as 0 here
// rather than reaching a rounding or an index.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dsp/sample_guard.h"

namespace zantrel {

// round(steps * v), halves away from zero, within 0..steps.
inline int pitchStepIndex(double value, int steps) {
    const double v = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    return static_cast<int>(roundHalfAway(steps * v));
}

// The transpose in semitones: round(24 v - 12), halves away from zero, within
// -12..12. Both the processor and the value text read it from here, so the
// text always names the shift that is applied.
inline int pitchTranspose(double value) {
    const double v = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    return std::clamp(static_cast<int>(roundHalfAway(24.0 * v - 12.0)), -12, 12);
}

// A note target: -1 excluded (below 0.25), +1 always allowed (above 0.75),
// 0 following the scale.
inline int8_t pitchNoteTarget(double value) { return value < 0.25 ? -1 : (value > 0.75 ? 1 : 0); }

}  // namespace zantrel
