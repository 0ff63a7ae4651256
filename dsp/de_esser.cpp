#include "dsp/de_esser.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "dsp/double_pair.h"
#include "dsp/dynamics_parts.h"
#include "dsp/fast_math.h"
#include "dsp/gain_lanes.h"
#include "dsp/mix_output.h"

// The quads of fastCuts never cross a call (everything they pass through is
// inlined), so the calling convention of wide vectors does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zantrel {

namespace {

constexpr int kFrequencyRow = 0;
constexpr int kThresholdRow = 1;
constexpr int kRatioRow = 2;
constexpr int kMaxCutRow = 3;
constexpr int kAttackRow = 4;
constexpr int kReleaseRow = 5;
constexpr int kListenRow = 6;
constexpr int kMixRow = 7;
constexpr int kOutputRow = 8;

// Frames a run is worked on at a time: first the split and envelopes of a
// piece, then its gains, then its output.
constexpr int kPiece = 256;

// The band compressor's settings for a run of frames. Below the threshold
// the overshoot is exactly 0, and so are the cut and the high band's gain
// that follow from it; those come from the library once per run, so quiet
// frames keep every bit whatever Math the loud ones use.
struct BandGain {
    double thresholdDb;
    double ratio;
    double maxCutDb;
    double ratioShare;
    double quietBound;
    double quietReduction;  // the cut in dB
    double quietGain;
    // Above this envelope the cut is certainly "Max cut" (NaN when no level
    // reaches it, as at ratio 1), and FastMath's gain for it.
    double cappedBound;
    double cappedFastGain;

    explicit BandGain(const FxControls& c)
        : thresholdDb(c[kThresholdRow]),
          ratio(c[kRatioRow]),
          maxCutDb(c[kMaxCutRow]),
          ratioShare(1.0 - 1.0 / std::max(ratio, 1.0)),
          quietBound(dynamics::envelopeSurelyBelow(thresholdDb)) {
        quietReduction = cutFor(0.0);
        quietGain = dynamics::dbToGain(-quietReduction);
        const double cappedLevelDb = thresholdDb + std::max(maxCutDb, 0.0) / ratioShare;
        cappedBound = ratioShare > 0.0 && std::isfinite(cappedLevelDb) ? dynamics::envelopeSurelyAbove(cappedLevelDb)
                                                                         : std::nan("");
        cappedFastGain = FastMath::dbToGain(-maxCutDb);
    }

    double cutFor(double overDb) const {
        return std::max(std::min(dynamics::ratioReductionDb(overDb, ratio), maxCutDb), 0.0);
    }

    template <typename Math>
    void frame(double envelope, double& gain, double& cutDb) const {
        using namespace dynamics;
        gain = quietGain;
        cutDb = quietReduction;
        if (surelyBelow(envelope, quietBound)) return;
        cutDb = cutFor(std::max(Math::levelDb(std::max(envelope, kLevelFloor)) - thresholdDb, 0.0));
        gain = Math::dbToGain(-cutDb);
    }

    // Four frames for dynamics::fastGainLanes: cutFor's choices as std::max
    // and std::min make them, NaN lanes included.
    [[gnu::always_inline]] bool settledFour(DoubleQuad e, double* gain, double* cutDb) const {
        if (!dynamics::everyLane(e > cappedBound)) return false;
        dynamics::storeFour(gain, cutDb, DoubleQuad{} + cappedFastGain, DoubleQuad{} + maxCutDb);
        return true;
    }
    [[gnu::always_inline]] DoubleQuad reductionLanes(DoubleQuad overDb) const {
        const DoubleQuad over = overDb < 0.0 ? DoubleQuad{} : overDb;
        DoubleQuad cut = over * ratioShare;
        cut = maxCutDb < cut ? DoubleQuad{} + maxCutDb : cut;
        return cut < 0.0 ? DoubleQuad{} : cut;
    }
    [[gnu::always_inline]] DoubleQuad gainDbLanes(DoubleQuad cutDb) const { return -cutDb; }
};

// FastMath's gains four frames at a time, built for each kind of processor.
ZANTREL_AVX_CLONES
void fastCuts(const BandGain& g, const double* envelope, int frames, double* gain, double* cutDb) {
    dynamics::fastGainLanes(g, envelope, frames, gain, cutDb);
}

// One channel's split and band envelope over a piece: its low band, high
// band and envelope at every frame.
struct Split {
    double low[kPiece];
    double high[kPiece];
    double envelope[kPiece];
};

// Both channels' wet signals, low band plus the high band at its gain (or the
// high band alone while listening), through the mix and output stage,
// several frames at a time.
ZANTREL_LANE_KERNEL(applyBandGains, (const StereoBlock& b, int start, int frames, const Split* split,
                                     const double* const* gain, bool listen, const MixOutputStage& out), {
    constexpr int kLanes = sizeof(Lanes) / sizeof(double);
    const float* in[2] = {b.left + start, b.right + start};
    float* o[2] = {b.outLeft + start, b.outRight + start};
    for (int ch = 0; ch < 2; ++ch) {
        const Split& s = split[ch];
        const double* g = gain[ch];
        int i = 0;
        for (; i + kLanes <= frames; i += kLanes) {
            const Lanes high = loadLanes<Lanes>(s.high + i);
            const Lanes wet = listen ? high : loadLanes<Lanes>(s.low + i) + high * loadLanes<Lanes>(g + i);
            storeGuarded(o[ch] + i, out.mixed(loadWidened<Lanes>(in[ch] + i), wet));
        }
        for (; i < frames; ++i) {
            const double wet = listen ? s.high[i] : s.low[i] + s.high[i] * g[i];
            o[ch][i] = out.apply(in[ch][i], wet);
        }
    }
})

}  // namespace

template <typename Math>
void FxDeEsser::processBlockWith(const StereoBlock& b, const FxControls& c) {
    using namespace dynamics;
    const double splitStep = onePoleStepForCutoff(c[kFrequencyRow], sampleRate);
    const double attackStep = envelopeStepForTime(c[kAttackRow], sampleRate);
    const double releaseStep = envelopeStepForTime(c[kReleaseRow], sampleRate);
    const bool listen = c[kListenRow] > 0.5;
    const BandGain band(c);
    const MixOutputStage out(c[kMixRow], c[kOutputRow]);

    // First each channel's split and envelope, which carry from frame to
    // frame; then each frame's gain from its envelope, frames independent of
    // one another; then the bands put back together.
    Split split[2];
    double gain[2][kPiece];
    double cutDb[2][kPiece];
    for (int start = 0; start < b.frames; start += kPiece) {
        const int n = std::min(kPiece, b.frames - start);
        // The two channels side by side, as lanes of a pair: the same
        // operations as splitHighBand and followEnvelope on each.
        DoublePair low = {lowL, lowR};
        DoublePair env = {envL, envR};
        for (int i = 0; i < n; ++i) {
            const DoublePair x = {b.left[start + i], b.right[start + i]};
            low = low + splitStep * (x - low);
            const DoublePair high = x - low;
            const DoublePair detector = absolute(high);
            const DoublePair step = detector > env ? pairOf(attackStep) : pairOf(releaseStep);
            env = env + step * (detector - env);
            for (int ch = 0; ch < 2; ++ch) {
                split[ch].low[i] = low[ch];
                split[ch].high[i] = high[ch];
                split[ch].envelope[i] = env[ch];
            }
        }
        lowL = low[0];
        lowR = low[1];
        envL = env[0];
        envR = env[1];
        for (int ch = 0; ch < 2; ++ch) {
            Split& s = split[ch];
            if constexpr (std::is_same_v<Math, FastMath>) {
                fastCuts(band, s.envelope, n, gain[ch], cutDb[ch]);
            } else {
                for (int i = 0; i < n; ++i) band.frame<Math>(s.envelope[i], gain[ch][i], cutDb[ch][i]);
            }
        }
        const double* gains[2] = {gain[0], gain[1]};
        applyBandGains(b, start, n, split, gains, listen, out);
        gainReduction = std::max(cutDb[0][n - 1], cutDb[1][n - 1]);
    }
}

template void FxDeEsser::processBlockWith<PlainMath>(const StereoBlock&, const FxControls&);
template void FxDeEsser::processBlockWith<FastMath>(const StereoBlock&, const FxControls&);

void FxDeEsser::processBlock(const StereoBlock& b, const FxControls& c) { processBlockWith<FastMath>(b, c); }

}  // namespace zantrel
