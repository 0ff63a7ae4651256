#pragma once
// The pieces the dynamics effects' gain computers share when they work on
// four frames at a time: envelopes floored as levelDb floors them, a test of
// every lane, and the writing of four frames' gains and reductions.

#include "dsp/double_pair.h"
#include "dsp/dynamics_parts.h"

namespace zantrel::dynamics {

// Quads only live inside kernels that inline all of these.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

[[gnu::always_inline]] inline DoubleQuad flooredEnvelopes(const double* envelope) {
    const DoubleQuad e = {envelope[0], envelope[1], envelope[2], envelope[3]};
    return e < kLevelFloor ? DoubleQuad{} + kLevelFloor : e;
}

[[gnu::always_inline]] inline bool everyLane(BitsQuad mask) { return (mask[0] & mask[1] & mask[2] & mask[3]) != 0; }

[[gnu::always_inline]] inline void storeFour(double* gain, double* reduction, DoubleQuad gains, DoubleQuad reductions) {
    for (int lane = 0; lane < 4; ++lane) {
        gain[lane] = gains[lane];
        reduction[lane] = reductions[lane];
    }
}

#pragma GCC diagnostic pop

}  // namespace zantrel::dynamics
