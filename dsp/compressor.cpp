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

// The gain computer's settings for a run of frames. Below the foot of the
// knee the overshoot is exactly 0, and so are the reduction and the gain that
// follow from it; those are computed by the library, so quiet frames keep
// every bit whatever Math the loud ones use.
struct GainComputer {
    double thresholdDb;
    double kneeDb;
    double ratio;
    double makeupDb;
    double quietBound;
    double quietReduction;
    double quietGain;

    explicit GainComputer(const FxControls& c)
        : thresholdDb(c[0]), kneeDb(c[2]), ratio(c[1]), makeupDb(c[5]) {
        using namespace dynamics;
        const double half = c[2] / 2.0;
        quietBound = envelopeSurelyBelow(c[2] > 0.01 ? c[0] - half : c[0] + half);
        quietReduction = ratioReductionDb(0.0, c[1]);
        quietGain = dbToGain(c[5] - quietReduction);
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
};

// FastMath's gains four frames at a time: each lane does what frame() does
// with FastMath, the branches turned into choices between lanes.
ZANTREL_AVX_CLONES
void fastGains(const GainComputer& g, const double* envelope, int frames, double* gain, double* reduction) {
    using V = DoubleQuad;
    using B = BitsQuad;
    const double half = g.kneeDb / 2.0;
    const B soft = B{} + (g.kneeDb > 0.01 ? -1LL : 0LL);
    const double ratioShare = 1.0 - 1.0 / std::max(g.ratio, 1.0);
    int i = 0;
    for (; i + 4 <= frames; i += 4) {
        const V e = dynamics::flooredEnvelopes(envelope + i);
        const B quiet = e < g.quietBound;
        if (dynamics::everyLane(quiet)) {  // all four below the knee
            dynamics::storeFour(gain + i, reduction + i, V{} + g.quietGain, V{} + g.quietReduction);
            continue;
        }
        const V over = FastMath::kDbPerOctave * FastMath::log2Lanes<V, B>(e) - g.thresholdDb;
        const V curve = (over + half) * (over + half) / (2.0 * g.kneeDb);
        V overshoot = over >= half ? over : V{};
        overshoot = (soft & (over > -half) & (over < half)) ? curve : overshoot;
        const V cut = overshoot * ratioShare;
        const V loud = FastMath::exp2Lanes<V, B>((g.makeupDb - cut) / 20.0 * FastMath::kLog2Of10);
        const V gains = quiet ? V{} + g.quietGain : loud;
        const V cuts = quiet ? V{} + g.quietReduction : cut;
        dynamics::storeFour(gain + i, reduction + i, gains, cuts);
    }
    for (; i < frames; ++i) g.frame<FastMath>(envelope[i], gain[i], reduction[i]);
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
    const double scStep = onePoleStepForCutoff(c[6], sampleRate);
    const double attackStep = envelopeStepForTime(c[3], sampleRate);
    const double releaseStep = envelopeStepForTime(c[4], sampleRate);
    const MixOutputStage out(c[7], c[8]);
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
