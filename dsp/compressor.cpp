#include "dsp/compressor.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "dsp/double_pair.h"
#include "dsp/dynamics_parts.h"
#include "dsp/fast_math.h"
#include "dsp/gain_lanes.h"
#include "dsp/mix_output.h"
#include "dsp/sample_guard.h"

// The quads of fastGains never cross a call (everything they pass through is
// inlined), so the calling convention of wide vectors does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zantrel {

namespace {

constexpr int kThresholdRow = 0;
constexpr int kRatioRow = 1;
constexpr int kKneeRow = 2;
constexpr int kAttackRow = 3;
constexpr int kReleaseRow = 4;
constexpr int kMakeupRow = 5;
constexpr int kSideChainRow = 6;
constexpr int kMixRow = 7;
constexpr int kOutputRow = 8;

// The gain computer's settings for a run of frames. Below the foot of the
// knee the overshoot is exactly 0, and so are the reduction and the gain that
// follow from it; those are computed by the library, so quiet frames keep
// every bit whatever Math the loud ones use.
struct GainComputer {
    double thresholdDb;
    double kneeDb;
    double ratio;
    double makeupDb;
    double halfKneeDb;
    BitsQuad softKnee;  // every lane set where the knee is wider than a hard one
    double ratioShare;
    double quietBound;
    double quietReduction;
    double quietGain;

    explicit GainComputer(const FxControls& c)
        : thresholdDb(c[kThresholdRow]),
          kneeDb(c[kKneeRow]),
          ratio(c[kRatioRow]),
          makeupDb(c[kMakeupRow]),
          halfKneeDb(kneeDb / 2.0),
          softKnee(BitsQuad{} + (kneeDb > 0.01 ? -1LL : 0LL)),
          ratioShare(1.0 - 1.0 / std::max(ratio, 1.0)) {
        using namespace dynamics;
        quietBound = envelopeSurelyBelow(kneeDb > 0.01 ? thresholdDb - halfKneeDb : thresholdDb + halfKneeDb);
        quietReduction = ratioReductionDb(0.0, ratio);
        quietGain = dbToGain(makeupDb - quietReduction);
    }

    template <typename Math>
    void frame(double envelope, double& gain, double& reduction) const {
        using namespace dynamics;
        gain = quietGain;
        reduction = quietReduction;
        if (surelyBelow(envelope, quietBound)) return;
        const double level = Math::levelDb(std::max(envelope, kLevelFloor));
        reduction = ratioReductionDb(kneeOvershootDb(level - thresholdDb, kneeDb), ratio);
        gain = Math::dbToGain(makeupDb - reduction);
    }

    // Four frames for dynamics::fastGainLanes: the knee's branches as choices.
    [[gnu::always_inline]] bool settledFour(DoubleQuad, double*, double*) const { return false; }
    [[gnu::always_inline]] DoubleQuad reductionLanes(DoubleQuad overDb) const {
        const double half = halfKneeDb;
        const DoubleQuad curve = (overDb + half) * (overDb + half) / (2.0 * kneeDb);
        DoubleQuad overshoot = overDb >= half ? overDb : DoubleQuad{};
        overshoot = (softKnee & (overDb > -half) & (overDb < half)) ? curve : overshoot;
        return overshoot * ratioShare;
    }
    [[gnu::always_inline]] DoubleQuad gainDbLanes(DoubleQuad reductionDb) const { return makeupDb - reductionDb; }
};

// FastMath's gains four frames at a time, built for each kind of processor.
ZANTREL_AVX_CLONES
void fastGains(const GainComputer& g, const double* envelope, int frames, double* gain, double* reduction) {
    dynamics::fastGainLanes(g, envelope, frames, gain, reduction);
}

// Both channels times their frame's gain, through the mix and output stage,
// several frames at a time.
ZANTREL_LANE_KERNEL(applyGains, (const StereoBlock& b, int start, int frames, const double* gain, const MixOutputStage& out), {
    constexpr int kLanes = sizeof(Lanes) / sizeof(double);
    const float* inL = b.left + start;
    const float* inR = b.right + start;
    float* outL = b.outLeft + start;
    float* outR = b.outRight + start;
    int i = 0;
    for (; i + kLanes <= frames; i += kLanes) {
        const Lanes g = loadLanes<Lanes>(gain + i);
        const Lanes xL = loadWidened<Lanes>(inL + i);
        const Lanes xR = loadWidened<Lanes>(inR + i);
        storeGuarded(outL + i, out.mixed(xL, g * xL));
        storeGuarded(outR + i, out.mixed(xR, g * xR));
    }
    for (; i < frames; ++i) {
        const double xL = inL[i];
        const double xR = inR[i];
        outL[i] = out.apply(xL, gain[i] * xL);
        outR[i] = out.apply(xR, gain[i] * xR);
    }
})

}  // namespace

template <typename Math>
void FxCompressor::processBlockWith(const StereoBlock& b, const FxControls& c) {
    using namespace dynamics;
    const double scStep = onePoleStepForCutoff(c[kSideChainRow], sampleRate);
    const double attackStep = envelopeStepForTime(c[kAttackRow], sampleRate);
    const double releaseStep = envelopeStepForTime(c[kReleaseRow], sampleRate);
    const MixOutputStage out(c[kMixRow], c[kOutputRow]);
    const GainComputer computer(c);

    // First the side chain and the envelope, which carry from frame to
    // frame; then each frame's gain from its envelope, frames independent of
    // one another.
    constexpr int kPiece = 256;
    double envelope[kPiece];
    double gain[kPiece];
    double reduction[kPiece];
    for (int start = 0; start < b.frames; start += kPiece) {
        const int n = std::min(kPiece, b.frames - start);
        double low[2] = {lowL, lowR};
        double env = std::max(envL, envR);
        for (int i = 0; i < n; ++i) {
            const double detector = std::max(std::abs(splitHighBand(low[0], b.left[start + i], scStep)),
                                             std::abs(splitHighBand(low[1], b.right[start + i], scStep)));
            env = envelope[i] = followEnvelope(env, detector, attackStep, releaseStep);
        }
        lowL = low[0];
        lowR = low[1];
        if (n > 0) envL = envR = env;
        if constexpr (std::is_same_v<Math, FastMath>) {
            fastGains(computer, envelope, n, gain, reduction);
        } else {
            for (int i = 0; i < n; ++i) computer.frame<Math>(envelope[i], gain[i], reduction[i]);
        }
        applyGains(b, start, n, gain, out);
        gainReduction = reduction[n - 1];
    }
}

template void FxCompressor::processBlockWith<PlainMath>(const StereoBlock&, const FxControls&);
template void FxCompressor::processBlockWith<FastMath>(const StereoBlock&, const FxControls&);

void FxCompressor::processBlock(const StereoBlock& b, const FxControls& c) { processBlockWith<FastMath>(b, c); }

}  // namespace zantrel
