#pragma once
// The dynamics effects' gain computers four frames at a time with FastMath,
// and the pieces that loop is made of: envelopes floored as levelDb floors
// them, a test of every lane, and the writing of four frames' gains and
// reductions.

#include "dsp/double_pair.h"
#include "dsp/dynamics_parts.h"
#include "dsp/fast_math.h"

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

// Each lane does what curve.frame<FastMath>() does, the branches turned into
// choices between lanes. The curve holds the run's quietBound, quietGain and
// quietReduction (exactly what frames below the bound get) and thresholdDb,
// and gives
//   settledFour(e, gain, reduction): true where it wrote four frames whose
//     gain needs no logarithm (the de-esser's cut capped by "Max cut"),
//   reductionLanes(overDb): the reduction in dB for the level over the threshold,
//   gainDbLanes(reductionDb): the gain in dB that reduction leaves.
// The callers wrap this in ZANTREL_AVX_CLONES, so every version inlines it.
template <typename Curve>
[[gnu::always_inline]] inline void fastGainLanes(const Curve& curve, const double* envelope, int frames, double* gain,
                                                 double* reduction) {
    using V = DoubleQuad;
    using B = BitsQuad;
    int i = 0;
    for (; i + 4 <= frames; i += 4) {
        const V e = flooredEnvelopes(envelope + i);
        const B quiet = e < curve.quietBound;
        if (everyLane(quiet)) {
            storeFour(gain + i, reduction + i, V{} + curve.quietGain, V{} + curve.quietReduction);
            continue;
        }
        if (curve.settledFour(e, gain + i, reduction + i)) continue;
        const V over = FastMath::kDbPerOctave * FastMath::log2Lanes<V, B>(e) - curve.thresholdDb;
        const V cut = curve.reductionLanes(over);
        const V loud = FastMath::exp2Lanes<V, B>(curve.gainDbLanes(cut) / 20.0 * FastMath::kLog2Of10);
        const V gains = quiet ? V{} + curve.quietGain : loud;
        const V cuts = quiet ? V{} + curve.quietReduction : cut;
        storeFour(gain + i, reduction + i, gains, cuts);
    }
    for (; i < frames; ++i) curve.template frame<FastMath>(envelope[i], gain[i], reduction[i]);
}

#pragma GCC diagnostic pop

}  // namespace zantrel::dynamics
