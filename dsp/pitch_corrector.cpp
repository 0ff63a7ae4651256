#include "dsp/pitch_corrector.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "dsp/sample_rate.h"
#include "dsp/math_constants.h"
#include "dsp/pitch_target.h"
#include "dsp/sample_guard.h"

namespace zantrel {

namespace {
constexpr double kAnalysisRateHz = 11025.0;
constexpr double kHopSeconds = 0.02;
constexpr int kInputMask = PitchCorrector::kInputRingSize - 1;
constexpr int kDecimatedMask = PitchCorrector::kDecimatedRingSize - 1;
constexpr int kWindow = 512;               // decimated samples correlated per lag
constexpr double kLagPenalty = 0.0015;     // per lag above the shortest: prefers the fundamental
constexpr double kMinCorrelation = 0.76;
constexpr double kMinTapDelay = 256.0;
constexpr double kSweepSamples = 1536.0;   // tap delays sweep 256..1792
constexpr double kMinRetuneSeconds = 0.001;
constexpr double kHardTuneRampSeconds = 0.01;
constexpr double kHardTuneFlex = 0.5;       // flex tune below this turns the wet share fully on
constexpr double kNoShiftOctaves = 0.00001;
constexpr double kShareSlope = 48.0;        // full wet share from a quarter semitone

static_assert((PitchCorrector::kInputRingSize & kInputMask) == 0, "ring sizes must be powers of two");
static_assert((PitchCorrector::kDecimatedRingSize & kDecimatedMask) == 0, "ring sizes must be powers of two");

// Keeps a phase in [0, 1) whatever step was added (also a non-finite one).
double wrapPhase(double p) {
    if (p >= 1.0) p -= 1.0;
    if (p >= 0.0 && p < 1.0) return p;
    p -= std::floor(p);
    return p >= 0.0 && p < 1.0 ? p : 0.0;
}
}  // namespace

int PitchCorrector::hopSamples() const { return static_cast<int>(roundHalfAway(kHopSeconds * sampleRate)); }
int PitchCorrector::minLag() const { return std::max(static_cast<int>(analysisRate / 850.0), 2); }
int PitchCorrector::maxLag() const { return std::min(static_cast<int>(analysisRate / 70.0), kMaxLag); }

void PitchCorrector::reset(double rate) {
    sampleRate = clampSampleRate(rate);
    decimation = std::max(1, static_cast<int>(roundHalfAway(sampleRate / kAnalysisRateHz)));
    analysisRate = sampleRate / decimation;
    nextAnalysis = static_cast<uint64_t>(hopSamples());
    sampleCount = 0;
    std::fill(std::begin(inputRing), std::end(inputRing), 0.0f);
    std::fill(std::begin(decimatedRing), std::end(decimatedRing), 0.0f);
    writeIndex = 0;
    decimatedIndex = 0;
    phase = 0.0;
    ratio = 1.0;
    targetRatio = 1.0;
    detectedFrequency = 0.0;
    confidence = 0.0;
    targetNote = -1;
    heldNote = -1;
    heldCount = 0;
    fastNote = 0.0;
    slowNote = 0.0;
    balance.reset(sampleRate);
    ratioAtOrAboveOne = true;
    retuneCoefSpeedMs = -1.0;
    hardTuneWet = 0.0;
    hardTuneStep = 1.0 / (kHardTuneRampSeconds * sampleRate);
}

float PitchCorrector::process(float input, const PitchControls& controls) {
    const float x = std::isfinite(input) ? input : 0.0f;
    inputRing[writeIndex] = x;
    writeIndex = (writeIndex + 1) & kInputMask;
    const int w = writeIndex;
    if (sampleCount % static_cast<uint64_t>(decimation) == 0) {
        decimatedRing[decimatedIndex] = x;
        decimatedIndex = (decimatedIndex + 1) & kDecimatedMask;
    }
    ++sampleCount;
    if (sampleCount >= nextAnalysis) {
        estimatePitch(controls);
        nextAnalysis += static_cast<uint64_t>(hopSamples());
    }

    if (!(controls.retuneSpeed == retuneCoefSpeedMs)) {
        const double seconds = controls.retuneSpeed / 1000.0;
        // Written so that NaN acts as the 1 ms floor too.
        retuneCoef = std::exp(-1.0 / (sampleRate * (seconds > kMinRetuneSeconds ? seconds : kMinRetuneSeconds)));
        retuneCoefSpeedMs = controls.retuneSpeed;
    }
    ratio = retuneCoef * ratio + (1.0 - retuneCoef) * targetRatio;

    const bool above = ratio >= 1.0;
    phase = wrapPhase(phase + std::fabs(1.0 - ratio) / kSweepSamples);
    if (above != ratioAtOrAboveOne) {
        // The two delay formulas meet when the phase is mirrored; without this
        // both taps jump at full weight every time the ratio crosses 1.
        phase = wrapPhase(1.0 - phase);
        ratioAtOrAboveOne = above;
    }
    const double second = wrapPhase(phase + 0.5);
    auto tap = [&](double p) {
        const double delay = above ? kMinTapDelay + kSweepSamples - kSweepSamples * p : kMinTapDelay + kSweepSamples * p;
        const double position = w - delay + kInputRingSize;
        const double floorPosition = std::floor(position);
        const double fraction = position - floorPosition;
        const int i0 = static_cast<int>(floorPosition);
        const double a = inputRing[i0 & kInputMask];
        const double b = inputRing[(i0 + 1) & kInputMask];
        return a + (b - a) * fraction;
    };
    const double weight = 0.5 - 0.5 * std::cos(kTwoPi * phase);
    const double shifted = weight * tap(phase) + (1.0 - weight) * tap(second);

    const double dry = inputRing[(w - (kDrySamples + 1)) & kInputMask];
    const double wet = balance.process(dry, shifted, controls.formantBalance);

    const double octaves = std::fabs(std::log2(std::max(ratio, 0.5)));
    const bool hardTune = controls.flexTune < kHardTuneFlex;
    const double hardTuneTarget = hardTune && octaves > kNoShiftOctaves ? 1.0 : 0.0;
    hardTuneWet = hardTuneTarget > hardTuneWet ? std::min(hardTuneWet + hardTuneStep, hardTuneTarget)
                                               : std::max(hardTuneWet - hardTuneStep, hardTuneTarget);
    double share = 0.0;
    if (!controls.bypass) {
        const double gradual = std::min(kShareSlope * octaves, 1.0);
        const double base = hardTune ? std::max(hardTuneWet, gradual) : gradual;
        share = std::clamp(base * controls.mix, 0.0, 1.0);
    }
    return guardSample(dry * (1.0 - share) + wet * share);
}

void PitchCorrector::estimatePitch(const PitchControls& controls) {
    const int lo = minLag();
    const int hi = maxLag();
    float table[kMaxLag + 2] = {};
    const int newest = (decimatedIndex - 1) & kDecimatedMask;

    double energyA = 0.0;
    for (int i = 0; i < kWindow; ++i) {
        const double a = decimatedRing[(newest - i) & kDecimatedMask];
        energyA += a * a;
    }
    int bestLag = -1;
    double bestScore = 0.0;
    double bestR = 0.0;
    for (int lag = lo; lag <= hi; ++lag) {
        double cross = 0.0;
        double energyB = 0.0;
        for (int i = 0; i < kWindow; ++i) {
            const double a = decimatedRing[(newest - i) & kDecimatedMask];
            const double b = decimatedRing[(newest - i - lag) & kDecimatedMask];
            cross += a * b;
            energyB += b * b;
        }
        const double r = cross / std::sqrt(energyA * energyB + 1e-12);
        table[lag] = static_cast<float>(r);
        const double score = r - kLagPenalty * (lag - lo);
        if (score > bestScore) {
            bestScore = score;
            bestLag = lag;
            bestR = r;
        }
    }

    if (bestLag < 0 || bestR < kMinCorrelation) {
        targetRatio = 1.0;
        detectedFrequency = 0.0;
        confidence = bestR;
        targetNote = -1;
        heldNote = -1;
        heldCount = 0;
        fastNote = 0.0;
        slowNote = 0.0;
        return;
    }

    const double c = table[bestLag];
    const double l = table[bestLag - 1] == 0.0f ? c : table[bestLag - 1];
    const double r = table[bestLag + 1] == 0.0f ? c : table[bestLag + 1];
    const double d = l - 2.0 * c + r;
    const double offset = std::fabs(d) > 0.000001 ? std::clamp(0.5 * (l - r) / d, -0.5, 0.5) : 0.0;
    detectedFrequency = analysisRate / (bestLag + offset);
    if (!std::isfinite(detectedFrequency) || detectedFrequency <= 0.0) {
        targetRatio = 1.0;
        return;
    }

    const PitchTarget t = choosePitchTarget(detectedFrequency, controls, {heldNote, heldCount, fastNote, slowNote});
    heldNote = t.hold.heldNote;
    heldCount = t.hold.heldCount;
    fastNote = t.hold.fastNote;
    slowNote = t.hold.slowNote;
    if (t.note < 0) {
        targetRatio = 1.0;
        targetNote = -1;
        return;
    }
    targetNote = t.note + controls.transpose;
    confidence = bestR;
    const double shifted = std::exp2(t.shiftSemitones / 12.0);
    // A non-finite shift (absurd controls) must not reach the sweep.
    targetRatio = controls.bypass || !std::isfinite(shifted) ? 1.0 : shifted;
}

}  // namespace zantrel
