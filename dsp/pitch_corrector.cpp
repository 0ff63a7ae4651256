#include "dsp/pitch_corrector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <type_traits>

#include "dsp/double_pair.h"
#include "dsp/math_constants.h"
#include "dsp/fast_math.h"
#include "dsp/lag_search.h"
#include "dsp/pitch_target.h"
#include "dsp/ring_correlation.h"
#include "dsp/sample_guard.h"
#include "dsp/sample_rate.h"

// The quads of fastTaps never cross a call (everything they pass through is
// inlined), so the calling convention of wide vectors does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zantrel {

namespace {
constexpr double kAnalysisRateHz = 11025.0;
constexpr double kHopSeconds = 0.02;
constexpr double kLowestPitchHz = 70.0;  // the periods searched
constexpr double kHighestPitchHz = 850.0;
constexpr int kInputMask = PitchCorrector::kInputRingSize - 1;
constexpr int kDecimatedMask = PitchCorrector::kDecimatedRingSize - 1;
constexpr int kWindow = 512;               // decimated samples correlated per lag
constexpr double kLagPenalty = 0.0015;     // per lag above the shortest: prefers the fundamental
constexpr double kMinCorrelation = 0.76;
constexpr double kMinRetuneSeconds = 0.001;
constexpr double kHardTuneRampSeconds = 0.01;
constexpr double kHardTuneFlex = 0.5;       // flex tune from this weakens small corrections
constexpr double kNoShiftOctaves = 0.00001;
constexpr double kShareSlope = 48.0;        // full wet share from a quarter semitone
// Ratios this far from 1 (2^(+-1/48) with a margin of 1e-9, far beyond the
// rounding of log2) shift by more than a quarter semitone: their wet share is
// full without working out the octaves.
constexpr double kFullShareAbove = 1.014545335952069;
constexpr double kFullShareBelow = 0.9856631976545243;
// A span whose half is this far (in periods) from a whole number of the
// voice's periods is left at once; closer ones wait for a wrap. Taps that far
// out of phase dip the level by under 0.02 dB and bend the pitch by under a
// cent. A steady voice never strays so far, so its taps stay as they were.
constexpr double kRespanTolerance = 0.02;
// The old pair's fade: a few milliseconds, well within an analysis hop, so
// one fade is over before the next analysis.
constexpr double kRespanFadeSeconds = 0.005;
// The time over which a note change is noticed.
constexpr double kNoteChangeSeconds = 0.002;
constexpr int kWatchStride = 4;  // in decimated samples: it hears a 2.8 kHz copy
// A voice is watched for a note change where its period is this clear: a
// rougher one (speech) breaks its period often without a new note.
constexpr double kWatchedCorrelation = 0.9;
// A start too weak to call a pitch whose best period is this clear and too
// long to shift already leaves the voice unshifted, an analysis earlier.
constexpr double kLowStartCorrelation = 0.4;
// The longest a leaving corrector waits for its taps to line up with the
// dry signal, in analyses: a sweep at a shift of a few cents takes longer.
constexpr int kLeaveWaitAnalyses = 50;
// Half the longest period that fits, rounded up: how far a new pair's tap may
// move to read in phase with the old pair.
constexpr int kMaxPhaseReach = static_cast<int>(PitchCorrector::kMaxSweep / 4.0) + 1;
constexpr int kPhaseSteps = 32;  // coarse offsets tried per period

static_assert((PitchCorrector::kInputRingSize & kInputMask) == 0, "ring sizes must be powers of two");
static_assert((PitchCorrector::kDecimatedRingSize & kDecimatedMask) == 0, "ring sizes must be powers of two");
// The full-rate refinement correlates kWindow decimated samples' worth of
// input with the input up to a little more than the longest period earlier.
constexpr int kMaxDecimation = 17;  // at kPitchShiftRates.highest
static_assert(kWindow * kMaxDecimation + (PitchCorrector::kMaxLag + 3) * kMaxDecimation <
                  PitchCorrector::kInputRingSize,
              "the input ring must hold the refinement's reach");

// Keeps a phase in [0, 1) whatever step was added (also a non-finite one).
double wrapPhase(double p) {
    if (p >= 1.0) p -= 1.0;
    if (p >= 0.0 && p < 1.0) return p;
    p -= std::floor(p);
    return p >= 0.0 && p < 1.0 ? p : 0.0;
}

// Moves the sweep phase on by `delayStep` samples of tap delay. Where a tap
// wraps, or rests at its wrap, the span may become `wanted`: that tap has no
// weight there, and the other sits at the centre delay, which no span moves.
// The rest of the step is rescaled so that neither delay jumps.
[[gnu::always_inline]] inline double advanceSweep(double phase, double delayStep, double& span, double wanted) {
    double next = phase + delayStep / span;
    if (!(wanted == span)) {
        double wrap = -1.0;
        if (phase == 0.0 || phase == 0.5) {
            wrap = phase;
        } else if (next >= 1.0) {
            wrap = 1.0;
        } else if (phase < 0.5 && next >= 0.5) {
            wrap = 0.5;
        }
        if (wrap >= 0.0) {
            next = wrap + (next - wrap) * span / wanted;
            span = wanted;
        }
    }
    return wrapPhase(next);
}

// A tap's delay at sweep phase p on a span centred on the centre delay: it
// shortens while the ratio is at or above 1 and lengthens below.
inline double tapDelay(double p, double span, bool above) {
    const double shortest = PitchCorrector::kCentreDelay - 0.5 * span;
    return above ? shortest + span - span * p : shortest + span * p;
}

// The leaving pair's sound, faded out over the new pair's.
void blendLeaving(const double* leavingShifted, const double* weights, int frames, double* shifted) {
    for (int k = 0; k < frames; ++k) {
        const double g = weights[k];
        if (g > 0.0) shifted[k] = (1.0 - g) * shifted[k] + g * leavingShifted[k];
    }
}

// The fade-out weight of the leaving pair with `left` of `length` samples to
// go: 1 on the first sample, falling smoothly to 0.
inline double leavingWeight(int left, int length) {
    const double t = static_cast<double>(left) / length;
    return t * t * (3.0 - 2.0 * t);
}

// The period in full-rate samples near `coarse`, the decimated analysis's
// estimate. That copy is taken without a filter at about 11 kHz and places
// the period only to a few cents (tens near the ends of its lag range); the
// full input places it to a fraction of a cent. The search climbs to the
// correlation peak within one decimated lag of `coarse`, and keeps `coarse`
// when there is none.
double fullRatePeriod(const RingStretch& input, double coarse, int reach) {
    const double energy = windowEnergy(input);
    auto correlation = [&](int lag) { return normalisedCorrelation(input, energy, lag); };
    const int lowest = std::max(2, static_cast<int>(std::ceil(coarse - reach)));
    const int highest = static_cast<int>(std::floor(coarse + reach));
    int lag = std::clamp(static_cast<int>(roundHalfAway(coarse)), lowest, std::max(lowest, highest));
    double left = correlation(lag - 1);
    double centre = correlation(lag);
    double right = correlation(lag + 1);
    for (;;) {
        if (left > centre && lag > lowest) {
            --lag;
            right = centre;
            centre = left;
            left = correlation(lag - 1);
        } else if (right > centre && lag < highest) {
            ++lag;
            left = centre;
            centre = right;
            right = correlation(lag + 1);
        } else {
            break;
        }
    }
    if (left > centre || right > centre) return coarse;
    return lag + parabolicOffset(left, centre, right);
}

// The taps of a run, as startRun works them out with FastMath, four samples
// at a time in vector lanes. Each lane does the same IEEE operations as the
// sample's own computation, so the same bits; only the ring reads stay one
// at a time. The phases are in [0, 1), as wrapPhase keeps them. The arrays
// hold whole quads: entries past `frames` are read (they must be valid
// phases, spans and flags) but never stored.
ZANTREL_AVX_CLONES
void fastTaps(const float* ring, int firstWrite, const double* phases, const double* seconds, const double* spans,
              const bool* aboves, int frames, double* shifted, double* dry) {
    using V = DoubleQuad;
    using B = BitsQuad;
    using Ints = int __attribute__((vector_size(16)));
    for (int k = 0; k < frames; k += 4) {
        const V span = {spans[k], spans[k + 1], spans[k + 2], spans[k + 3]};
        const B above = {aboves[k] ? -1LL : 0LL, aboves[k + 1] ? -1LL : 0LL, aboves[k + 2] ? -1LL : 0LL,
                         aboves[k + 3] ? -1LL : 0LL};
        const Ints w = (Ints{1, 2, 3, 4} + (firstWrite + k)) & kInputMask;  // writeIndex after each sample
        const V after = __builtin_convertvector(w, V);
        const V shortest = PitchCorrector::kCentreDelay - 0.5 * span;
        const V t = {phases[k], phases[k + 1], phases[k + 2], phases[k + 3]};
        const V weight = 0.5 - 0.5 * FastMath::cosOfTurnsLanes<V, B>(t);
        // The taps at the phase and half a sweep on.
        const V phasesOfTaps[2] = {t, V{seconds[k], seconds[k + 1], seconds[k + 2], seconds[k + 3]}};
        V taps[2];
#pragma GCC unroll 2
        for (int j = 0; j < 2; ++j) {
            const V p = phasesOfTaps[j];
            const V delay = above ? shortest + span - span * p : shortest + span * p;
            const V position = after - delay + static_cast<double>(PitchCorrector::kInputRingSize);
            const Ints i0 = __builtin_convertvector(position, Ints);  // truncation, the floor here
            const V fraction = position - __builtin_convertvector(i0, V);
            const Ints first = i0 & kInputMask;
            const Ints next = (i0 + 1) & kInputMask;
            const V a = {ring[first[0]], ring[first[1]], ring[first[2]], ring[first[3]]};
            const V b = {ring[next[0]], ring[next[1]], ring[next[2]], ring[next[3]]};
            taps[j] = a + (b - a) * fraction;
        }
        const V out = weight * taps[0] + (1.0 - weight) * taps[1];
        const int lanes = std::min(4, frames - k);
        for (int lane = 0; lane < lanes; ++lane) {
            shifted[k + lane] = out[lane];
            dry[k + lane] = ring[(w[lane] - (PitchCorrector::kDrySamples + 1)) & kInputMask];
        }
    }
}
}  // namespace

int PitchCorrector::hopSamples() const { return static_cast<int>(roundHalfAway(kHopSeconds * sampleRate)); }
int PitchCorrector::minLag() const { return std::max(static_cast<int>(analysisRate / kHighestPitchHz), 2); }
int PitchCorrector::maxLag() const { return std::min(static_cast<int>(analysisRate / kLowestPitchHz), kMaxLag); }

bool PitchCorrector::periodFits(double periodSamples) {
    const double pair = 2.0 * periodSamples;
    return pair > 0.0 && pair <= kMaxSweep;
}

double PitchCorrector::sweepForPeriod(double periodSamples) {
    const double pair = 2.0 * periodSamples;
    if (!periodFits(periodSamples)) return kDefaultSweep;
    const double pairs = std::max(1.0, static_cast<double>(roundHalfAway(kDefaultSweep / pair)));
    return pairs * pair <= kMaxSweep ? pairs * pair : (pairs - 1.0) * pair;
}

void PitchCorrector::reset(double rate) {
    sampleRate = kPitchShiftRates.clamp(rate);
    decimation = std::max(1, static_cast<int>(roundHalfAway(sampleRate / kAnalysisRateHz)));
    // Undecimated, a rate above 12.6 kHz would put the lowest pitch beyond
    // kMaxLag (16 kHz would hear nothing below 89 Hz).
    if (decimation == 1 && sampleRate / kLowestPitchHz > kMaxLag) decimation = 2;
    analysisRate = sampleRate / decimation;
    nextAnalysis = static_cast<uint64_t>(hopSamples());
    sampleCount = 0;
    decimationPhase = 0;
    std::fill(std::begin(inputRing), std::end(inputRing), 0.0f);
    std::fill(std::begin(decimatedRing), std::end(decimatedRing), 0.0f);
    writeIndex = 0;
    decimatedIndex = 0;
    phase = 0.0;
    sweepSamples = kDefaultSweep;
    pitchSweepSamples = kDefaultSweep;
    leavingPhase = 0.0;
    leavingSweepSamples = kDefaultSweep;
    leavingFadeLeft = 0;
    leavingLoudness = 1.0;
    noteChange.reset(analysisRate / kWatchStride, kNoteChangeSeconds);
    respanFadeSamples = std::max(1, static_cast<int>(roundHalfAway(kRespanFadeSeconds * sampleRate)));
    voiceFits = true;
    fitGain = 1.0;
    lowLimit.reset();
    leavePending = false;
    leaveWaitAnalyses = 0;
    leaveLeadSamples = 0.5 * kHardTuneRampSeconds * sampleRate;
    lastFinding = {};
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
    wetShare = 0.0;
    hardTuneStep = 1.0 / (kHardTuneRampSeconds * sampleRate);
}

float PitchCorrector::process(float input, const PitchControls& controls, const PitchCorrector* twin) {
    float output;
    processBlock(&input, &output, 1, controls, twin);
    return output;
}

// A block runs in stages over runs of samples that end at an analysis: the
// input into the rings, then the ratio and the sweep (one short chain from
// sample to sample), then the taps, whose longer work for one sample does not
// wait for the previous sample's, so the processor overlaps the samples; then
// the balance over the whole run, its filter states held in registers, and
// the mix. Every sample sees exactly what a call per sample would show it.
void PitchCorrector::processBlock(const float* input, float* output, int frames, const PitchControls& controls,
                                  const PitchCorrector* twin) {
    processBlockWith<FastMath>(input, output, frames, controls, twin);
}

template <class Math>
void PitchCorrector::processBlockWith(const float* input, float* output, int frames, const PitchControls& controls,
                                      const PitchCorrector* twin) {
    Run run;
    while (frames > 0) {
        startRun<Math>(input, frames, controls, twin, run);
        balance.processRun(run.dry, run.shifted, run.wet, run.frames, controls.formantBalance);
        finishRun(run, output, controls);
        input += run.frames;
        output += run.frames;
        frames -= run.frames;
    }
}

template <class Math>
void PitchCorrector::startRun(const float* input, int frames, const PitchControls& controls,
                              const PitchCorrector* twin, Run& run) {
    if (!(controls.retuneSpeed == retuneCoefSpeedMs)) {
        const double seconds = controls.retuneSpeed / 1000.0;
        // Written so that NaN acts as the 1 ms floor too.
        retuneCoef = std::exp(-1.0 / (sampleRate * (seconds > kMinRetuneSeconds ? seconds : kMinRetuneSeconds)));
        retuneRest = 1.0 - retuneCoef;
        retuneCoefSpeedMs = controls.retuneSpeed;
    }

    // Room for a whole quad from any sample of the run.
    constexpr int kLanes = kRun + 3;
    double phases[kLanes];
    double seconds[kLanes];
    double spans[kLanes];
    bool aboves[kLanes];
    // The leaving pair's phases and span, and its weight (0 past its fade),
    // from the first sample it sounds in (fadeFrom) to the end of the run.
    double leavingPhases[kLanes];
    double leavingSeconds[kLanes];
    double leavingSpans[kLanes];
    double leavingWeights[kLanes];
    const uint64_t untilAnalysis = nextAnalysis - sampleCount;  // at least 1
    const int n = static_cast<int>(std::min<uint64_t>({static_cast<uint64_t>(frames), kRun, untilAnalysis}));
    run.frames = n;
    if (n < 1) return;  // nothing asked for
    int fadeFrom = n;
    const int firstWrite = writeIndex;  // the slot of the run's first sample
    int noteChangedAt = -1;
    for (int k = 0; k < n; ++k) {
        const float x = std::isfinite(input[k]) ? input[k] : 0.0f;
        inputRing[writeIndex] = x;
        writeIndex = (writeIndex + 1) & kInputMask;
        if (decimationPhase == 0) {
            decimatedRing[decimatedIndex] = x;
            decimatedIndex = (decimatedIndex + 1) & kDecimatedMask;
        }
        if (++decimationPhase == decimation) decimationPhase = 0;
    }
    sampleCount += static_cast<uint64_t>(n);
    const double watched = noteChange.period;
    if (watched > 0.0) {
        // It hears every kWatchStride-th sample of the decimated ring's, and
        // the input a period and half a period before each.
        const int stride = kWatchStride * decimation;
        const uint64_t firstCount = sampleCount - static_cast<uint64_t>(n);
        const int firstHeard = static_cast<int>((stride - firstCount % stride) % stride);
        const int oneWhole = static_cast<int>(watched);
        const double oneFraction = watched - oneWhole;
        const int halfWhole = static_cast<int>(0.5 * watched);
        const double halfFraction = 0.5 * watched - halfWhole;
        for (int k = firstHeard; k < n; k += stride) {
            const int slot = firstWrite + k;
            auto read = [&](int whole, double fraction) {
                const double a = inputRing[(slot - whole) & kInputMask];
                return a + (inputRing[(slot - whole - 1) & kInputMask] - a) * fraction;
            };
            if (noteChange.changed(inputRing[slot & kInputMask], read(oneWhole, oneFraction),
                                   read(halfWhole, halfFraction))) {
                noteChangedAt = k;
                break;
            }
        }
    }
    const bool analysisAtEnd = sampleCount >= nextAnalysis;
    // The first sample after which the taps may move: a note change, or the
    // analysis at the run's end.
    const int analysisAt = analysisAtEnd ? n - 1 : n;
    int eventAt = noteChangedAt >= 0 ? noteChangedAt : analysisAt;

    for (int k = 0; k < n; ++k) {
        if (k == eventAt) [[unlikely]] {
            if (k == noteChangedAt) respanFor(watched, true, sweepSamples, (firstWrite + k + 1) & kInputMask);
            if (k == n - 1 && analysisAtEnd) {
                // Its sample is in the rings, and its ratio the first to follow.
                estimatePitch(controls, twin);
                nextAnalysis += static_cast<uint64_t>(hopSamples());
            } else {
                eventAt = analysisAt;
            }
        }
        ratio = retuneCoef * ratio + retuneRest * targetRatio;
        const double fitTarget = voiceFits ? 1.0 : 0.0;
        fitGain = fitTarget > fitGain ? std::min(fitGain + hardTuneStep, fitTarget)
                                      : std::max(fitGain - hardTuneStep, fitTarget);
        run.fitGains[k] = fitGain;
        const bool above = ratio >= 1.0;
        const double delayStep = std::fabs(1.0 - ratio);
        phase = advanceSweep(phase, delayStep, sweepSamples, pitchSweepSamples);
        if (leavePending) [[unlikely]] {
            // Delay, in samples, until a tap reaches the centre (at phase 0
            // or 1/2 one tap carries the sound there alone).
            const double half = phase >= 0.5 ? phase - 0.5 : phase;
            const double toCentre = half == 0.0 ? 0.0 : (0.5 - half) * sweepSamples;
            if (toCentre <= delayStep * leaveLeadSamples) leaveShifted();
        }
        const bool leaving = leavingFadeLeft > 0;
        if (leaving) leavingPhase = advanceSweep(leavingPhase, delayStep, leavingSweepSamples, leavingSweepSamples);
        if (above != ratioAtOrAboveOne) {
            // The two delay formulas meet when the phase is mirrored; without this
            // both taps jump at full weight every time the ratio crosses 1.
            phase = wrapPhase(1.0 - phase);
            leavingPhase = wrapPhase(1.0 - leavingPhase);
            ratioAtOrAboveOne = above;
        }
        run.ratios[k] = ratio;
        phases[k] = phase;
        seconds[k] = wrapPhase(phase + 0.5);
        spans[k] = sweepSamples;
        aboves[k] = above;
        if (leaving || fadeFrom < n) {
            fadeFrom = std::min(fadeFrom, k);
            leavingPhases[k] = leavingPhase;
            leavingSeconds[k] = wrapPhase(leavingPhase + 0.5);
            leavingSpans[k] = leavingSweepSamples;
            leavingWeights[k] = leaving ? leavingLoudness * leavingWeight(leavingFadeLeft--, respanFadeSamples) : 0.0;
        }
    }
    const int fading = n - fadeFrom;  // samples from the first the leaving pair sounds in

    if constexpr (std::is_same_v<Math, FastMath>) {
        // Whole quads: the lanes past the run get a phase, span and flag
        // within their ranges, and are not kept.
        for (int k = n; k < n + 3; ++k) {
            phases[k] = 0.0;
            seconds[k] = 0.5;
            spans[k] = kDefaultSweep;
            aboves[k] = true;
            leavingPhases[k] = 0.0;
            leavingSeconds[k] = 0.5;
            leavingSpans[k] = kDefaultSweep;
        }
        fastTaps(inputRing, firstWrite, phases, seconds, spans, aboves, n, run.shifted, run.dry);
        if (fading > 0) {
            double leavingShifted[kRun];
            double unusedDry[kRun];
            const int f = fadeFrom;
            fastTaps(inputRing, firstWrite + f, leavingPhases + f, leavingSeconds + f, leavingSpans + f, aboves + f,
                     fading, leavingShifted + f, unusedDry + f);
            blendLeaving(leavingShifted + f, leavingWeights + f, fading, run.shifted + f);
        }
        return;
    }
    // The crossfaded pair of taps of sample k.
    auto pair = [&](int k, const double* firsts, const double* secondsOfPair, const double* spansOfPair) {
        const int w = (firstWrite + k + 1) & kInputMask;  // writeIndex after the sample
        auto tap = [&](double p) {
            // Always positive: the taps reach back at most kMaxSweep samples.
            return inputAt(w - tapDelay(p, spansOfPair[k], aboves[k]) + kInputRingSize);
        };
        const double weight = 0.5 - 0.5 * Math::cosOfTurns(firsts[k]);
        return weight * tap(firsts[k]) + (1.0 - weight) * tap(secondsOfPair[k]);
    };
    for (int k = 0; k < n; ++k) {
        run.shifted[k] = pair(k, phases, seconds, spans);
        run.dry[k] = inputRing[(firstWrite + k + 1 - (kDrySamples + 1)) & kInputMask];
    }
    if (fading > 0) {
        double leavingShifted[kRun];
        for (int k = fadeFrom; k < n; ++k) leavingShifted[k] = pair(k, leavingPhases, leavingSeconds, leavingSpans);
        blendLeaving(leavingShifted + fadeFrom, leavingWeights + fadeFrom, fading, run.shifted + fadeFrom);
    }
}

double PitchCorrector::inPhaseOffset(const std::array<double, 3>& delays, const std::array<double, 3>& weights,
                                     double around, double periodSamples, int32_t heardTo) const {
    // The taps' sound over the latest `length` samples, as if they stood
    // still, against the input read at `around` plus each whole offset within
    // half a period; the best offset is refined between its neighbours.
    const int length = std::clamp(static_cast<int>(periodSamples), kMinPhaseWindow, kMaxPhaseWindow);
    const int reach = std::min(static_cast<int>(std::ceil(0.5 * periodSamples)), kMaxPhaseReach);
    const int w = heardTo + kInputRingSize;
    auto read = [&](double delay) { return inputAt(w - delay); };
    float pair[kMaxPhaseWindow];
    double pairEnergy = 0.0;
    for (int j = 0; j < length; ++j) {
        double v = 0.0;
        for (size_t t = 0; t < delays.size(); ++t) {
            if (weights[t] != 0.0) v += weights[t] * read(delays[t] + j);
        }
        pair[j] = static_cast<float>(v);
        pairEnergy += v * v;
    }
    if (!(pairEnergy > 1e-12 * length)) return 0.0;
    // read(around + i - reach) for i in 0..length + 2 reach.
    float stretch[kMaxPhaseWindow + 2 * kMaxPhaseReach];
    const int count = length + 2 * reach;
    for (int i = 0; i < count; ++i) stretch[i] = static_cast<float>(read(around + i - reach));
    // Offsets a thirty-second of a period apart over every few samples of
    // the window first, then ever closer around the best, and every offset
    // next to it over all of the window last.
    auto score = [&](int e, int stride) {
        double dot = 0.0;
        double energy = 1e-12;
        for (int j = 0; j < length; j += stride) {
            const double x = stretch[e + j];
            dot += pair[j] * x;
            energy += x * x;
        }
        return dot / std::sqrt(energy);
    };
    const int coarseStride = std::max(1, length / kPhaseSteps / 4);
    int step = std::max(1, static_cast<int>(periodSamples / kPhaseSteps));
    int from = 0;
    int to = 2 * reach;
    int best = 0;
    double scores[2 * kMaxPhaseReach + 1];
    for (;;) {
        const int stride = step > 1 ? coarseStride : 1;
        best = from;
        for (int e = from; e <= to; e += step) {
            scores[e] = score(e, stride);
            if (scores[e] > scores[best]) best = e;
        }
        if (step == 1) break;
        from = std::max(0, best - step);
        to = std::min(2 * reach, best + step);
        step = std::max(1, step / 4);
    }
    double offset = best - reach;
    if (best > from && best < to) offset += parabolicOffset(scores[best - 1], scores[best], scores[best + 1]);
    return offset;
}

void PitchCorrector::respanFor(double periodSamples, bool always, double span, int32_t heardTo) {
    // At rest at a wrap, the wrap itself takes the new span without a jump.
    if (leavingFadeLeft > 0 || phase == 0.0 || phase == 0.5) return;
    const double halfSpan = 0.5 * sweepSamples / periodSamples;  // in periods
    const double whole = std::round(halfSpan);
    const bool fits = whole >= 1.0 && std::fabs(halfSpan - whole) <= kRespanTolerance;
    if (fits && !always) return;

    // The new pair starts with a tap the whole number of periods from the tap
    // that carries the sound (the weightier one) that is nearest the centre
    // delay: there that tap carries nearly all the weight, so the sound does
    // not hang on its partner being whole periods away (the period may still
    // be settling), and the voice comes out on the dry signal's timing, not up
    // to 17 ms early or late. Within half a period of that it goes where it
    // reads in phase with the old pair's sound, which may lie anywhere between
    // the old taps when they are not whole periods of the voice apart; both
    // pairs move alike, so they stay in phase over the crossfade. Where the
    // output still holds a dry share (an onset), the dry sound counts too, so
    // the shifted voice takes over from it in phase.
    const bool above = ratioAtOrAboveOne;
    const double firstWeight = 0.5 - 0.5 * std::cos(kTwoPi * phase);
    const double carrier = firstWeight >= 0.5 ? phase : wrapPhase(phase + 0.5);
    const double carried = tapDelay(carrier, sweepSamples, above);
    const double lo = kCentreDelay - 0.5 * span;
    const double hi = kCentreDelay + 0.5 * span;
    double delay = carried + std::round((kCentreDelay - carried) / periodSamples) * periodSamples;
    const double first = tapDelay(phase, sweepSamples, above);
    const double second = tapDelay(wrapPhase(phase + 0.5), sweepSamples, above);
    const std::array<double, 3> heard = {firstWeight * wetShare, (1.0 - firstWeight) * wetShare, 1.0 - wetShare};
    delay += inPhaseOffset({first, second, kCentreDelay}, heard, delay, periodSamples, heardTo);
    if (delay < lo) {
        delay += std::ceil((lo - delay) / periodSamples) * periodSamples;
    } else if (delay >= hi) {
        delay -= (std::floor((delay - hi) / periodSamples) + 1.0) * periodSamples;
    }
    leavingPhase = phase;
    leavingSweepSamples = sweepSamples;
    leavingFadeLeft = respanFadeSamples;
    // The old pair fades out only as loud as it was heard: behind a dry share
    // its sound would come in with the shifted voice's share, out of phase.
    leavingLoudness = wetShare;
    phase = wrapPhase(above ? (hi - delay) / span : (delay - lo) / span);
    sweepSamples = span;
}

bool PitchCorrector::mayLeaveAligned(double periodSamples, bool onset) const {
    if (silentWhenUnfit || onset || fitGain <= 0.0) return false;
    const double halfSpan = 0.5 * sweepSamples / periodSamples;  // in periods
    return std::fabs(halfSpan - 1.0) <= kRespanTolerance;
}

void PitchCorrector::leaveShifted() {
    voiceFits = false;
    leavePending = false;
    targetRatio = 1.0;
    targetNote = -1;
    heldNote = -1;
    heldCount = 0;
}

void PitchCorrector::finishRun(const Run& run, float* output, const PitchControls& controls) {
    for (int k = 0; k < run.frames; ++k) {
        const double fit = run.fitGains[k];
        const double r = run.ratios[k];
        const bool fullShare = r >= kFullShareAbove || r <= kFullShareBelow;
        const double octaves = fullShare ? 1.0 : std::fabs(std::log2(std::max(r, 0.5)));
        const double hardTuneTarget = octaves > kNoShiftOctaves ? 1.0 : 0.0;
        hardTuneWet = hardTuneTarget > hardTuneWet ? std::min(hardTuneWet + hardTuneStep, hardTuneTarget)
                                                   : std::max(hardTuneWet - hardTuneStep, hardTuneTarget);
        double share = 0.0;
        if (!controls.bypass) {
            const double gradual = fullShare ? 1.0 : std::min(kShareSlope * octaves, 1.0);
            const double base = std::max(hardTuneWet, gradual);
            share = std::clamp(base * controls.mix, 0.0, 1.0);
        }
        if (silentWhenUnfit) {
            output[k] = guardSample((run.dry[k] * (1.0 - share) + run.wet[k] * share) * fit);
        } else {
            share *= fit;
            output[k] = guardSample(run.dry[k] * (1.0 - share) + run.wet[k] * share);
        }
        wetShare = share;
    }
}

template void PitchCorrector::processBlockWith<PlainMath>(const float*, float*, int, const PitchControls&,
                                                          const PitchCorrector*);
template void PitchCorrector::processBlockWith<FastMath>(const float*, float*, int, const PitchControls&,
                                                         const PitchCorrector*);
template void PitchCorrector::startRun<PlainMath>(const float*, int, const PitchControls&, const PitchCorrector*,
                                                  Run&);
template void PitchCorrector::startRun<FastMath>(const float*, int, const PitchControls&, const PitchCorrector*,
                                                 Run&);

PitchCorrector::PeriodFinding PitchCorrector::findPeriod() const {
    PeriodFinding finding;
    finding.atSample = sampleCount;
    const RingStretch decimated{decimatedRing, kDecimatedRingSize, (decimatedIndex - 1) & kDecimatedMask, kWindow};
    LagPeak peak = findLagPeak(decimated, minLag(), maxLag(), kLagPenalty);
    if (peak.lag == minLag()) {
        // A low, smooth voice correlates well with itself at the shortest
        // lags, and R falls from there: the shortest lag then wins on its
        // penalty alone though it is no period at all (a 75 Hz sine read as
        // 900 Hz). A real period there is a peak; otherwise the search runs
        // again from the bottom of the fall.
        const double energy = windowEnergy(decimated);
        double r = peak.r;
        double below = normalisedCorrelation(decimated, energy, peak.lag - 1);
        if (below > r) {
            int lag = peak.lag;
            for (double next; lag < maxLag() && (next = normalisedCorrelation(decimated, energy, lag + 1)) < r;
                 ++lag) {
                r = next;
            }
            peak = findLagPeak(decimated, lag, maxLag(), kLagPenalty);
        }
    }
    finding.correlation = peak.r;
    if (peak.lag >= 0) finding.coarsePeriod = static_cast<double>(decimation) * peak.lag;
    if (peak.lag < 0 || peak.r < kMinCorrelation) return finding;
    finding.pitched = true;

    const double c = peak.centre;
    const double l = peak.left == 0.0f ? c : peak.left;
    const double r = peak.right == 0.0f ? c : peak.right;
    const double coarse = decimation * (peak.lag + parabolicOffset(l, c, r));
    const RingStretch input{inputRing, kInputRingSize, (writeIndex - 1) & kInputMask, kWindow * decimation};
    finding.period = fullRatePeriod(input, coarse, decimation);
    return finding;
}

void PitchCorrector::estimatePitch(const PitchControls& controls, const PitchCorrector* twin) {
    // A twin fed the same samples since the same reset has just found the
    // same period; its finding is taken rather than searched for again.
    const bool wasPitched = lastFinding.pitched;
    const double lastPeriod = lastFinding.period;
    lastFinding = twin != nullptr && twin->lastFinding.atSample == sampleCount ? twin->lastFinding : findPeriod();
    const double bestR = lastFinding.correlation;
    // Watched on from a pitched analysis to the next, where it finds the voice shifted.
    const bool wasWatching = noteChange.period > 0.0;
    noteChange.stop();
    if (!lastFinding.pitched) {
        targetRatio = 1.0;
        detectedFrequency = 0.0;
        confidence = bestR;
        targetNote = -1;
        heldNote = -1;
        heldCount = 0;
        fastNote = 0.0;
        slowNote = 0.0;
        // A voice that loses its pitch in mid-sound has often changed it: its
        // taps may no longer be whole periods apart. The pair moves, on its
        // span, to where one tap carries nearly all the weight.
        if (wasPitched && voiceFits) respanFor(lastPeriod, true, sweepSamples, writeIndex);
        pitchSweepSamples = kDefaultSweep;
        const double coarse = lastFinding.coarsePeriod;
        if (!wasPitched && bestR >= kLowStartCorrelation && coarse > 0.0 && !periodFits(coarse)) {
            lowLimit.decide(false, sampleRate / coarse, true);
        }
        if (!lowLimit.shifting || leavePending) leaveShifted();
        return;
    }

    const double period = lastFinding.period;
    detectedFrequency = sampleRate / period;
    if (!std::isfinite(detectedFrequency) || detectedFrequency <= 0.0) {
        targetRatio = 1.0;
        pitchSweepSamples = kDefaultSweep;
        return;
    }
    pitchSweepSamples = sweepForPeriod(period);
    if (lowLimit.decide(periodFits(period), detectedFrequency, !wasPitched)) {
        voiceFits = true;
        leavePending = false;
        respanFor(period, !wasPitched, pitchSweepSamples, writeIndex);
        if (bestR >= kWatchedCorrelation) noteChange.watch(period, wasWatching);
    } else {
        // Too low to shift (or not yet risen far enough above where it last
        // was). A corrector still sounding shifted sweeps on, on the span it
        // has, until its taps line up with the dry signal.
        if (!leavePending) leaveWaitAnalyses = 0;
        leavePending = voiceFits && ++leaveWaitAnalyses <= kLeaveWaitAnalyses && mayLeaveAligned(period, !wasPitched);
        if (!leavePending) {
            leaveShifted();
            confidence = bestR;
            return;
        }
        pitchSweepSamples = sweepSamples;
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
    // Flex tune weakens a correction under a quarter semitone by its size.
    // That weakens the shift itself: a dry share mixed with the shifted voice
    // is out of phase with it and beats, pumping the level.
    double semitones = t.shiftSemitones;
    if (!(controls.flexTune < kHardTuneFlex)) semitones *= std::min(kShareSlope / 12.0 * std::fabs(semitones), 1.0);
    const double shifted = std::exp2(semitones / 12.0);
    // A non-finite shift (absurd controls) must not reach the sweep.
    targetRatio = controls.bypass || !std::isfinite(shifted) ? 1.0 : shifted;
}

}  // namespace zantrel
