#pragma once
// Pitch correction of one monophonic channel, sample by sample. Detects the
// pitch every 20 ms on a decimated copy of the input (refined on the full-rate
// input), chooses the note to sing, and shifts towards it with a two-tap
// delay-line shifter. Uncorrected output (ratio exactly 1, or bypass) is the
// input delayed by kDrySamples.

#include <array>
#include <cstdint>

#include "dsp/formant_balance.h"
#include "dsp/low_limit_gate.h"
#include "dsp/note_change_watch.h"
#include "dsp/pitch_controls.h"

namespace zantrel {

struct PitchCorrector {
    static constexpr int kInputRingSize = 16384;
    static constexpr int kDecimatedRingSize = 1024;
    static constexpr int kDrySamples = 1023;
    static constexpr int kMaxLag = 180;
    // The taps sweep a span of delays centred on kCentreDelay (the delay of
    // the dry sample): kDefaultSweep samples, or, while the voice has a
    // pitch, the whole even number of its periods nearest that, at most
    // kMaxSweep so the shortest delay stays one sample.
    static constexpr double kCentreDelay = kDrySamples + 1;
    static constexpr double kDefaultSweep = 1536.0;
    static constexpr double kMaxSweep = 2.0 * (kCentreDelay - 1.0);

    double sampleRate = 44100.0;
    double analysisRate = 11025.0;
    float inputRing[kInputRingSize] = {};
    float decimatedRing[kDecimatedRingSize] = {};
    int32_t writeIndex = 0;
    int32_t decimatedIndex = 0;
    int32_t decimation = 4;
    uint64_t sampleCount = 0;
    int32_t decimationPhase = 0;  // sampleCount modulo decimation
    uint64_t nextAnalysis = 882;
    double phase = 0.0;
    double ratio = 1.0;
    double targetRatio = 1.0;
    // Read-outs for meters.
    double detectedFrequency = 0.0;  // Hz; 0 when the last analysis found no pitch
    double confidence = 0.0;         // normalised correlation of the chosen period
    int32_t targetNote = -1;         // chosen note plus transpose; -1 none
    int32_t heldNote = -1;
    int32_t heldCount = 0;
    double fastNote = 0.0;
    double slowNote = 0.0;
    FormantBalance balance;
    // Span the taps sweep now, and the span the latest analysis asks for. A
    // small change waits for a tap's wrap, where it moves neither tap; a span
    // that no longer fits the voice's period is left at once (respan).
    double sweepSamples = kDefaultSweep;
    double pitchSweepSamples = kDefaultSweep;
    // The pair of taps a respan left, sweeping on as before while it fades
    // out over respanFadeSamples; leavingFadeLeft counts the samples to go.
    double leavingPhase = 0.0;
    double leavingSweepSamples = kDefaultSweep;
    int32_t leavingFadeLeft = 0;
    int32_t respanFadeSamples = 1;
    double leavingLoudness = 1.0;  // the leaving pair's weight as its fade starts
    // A new note between analyses moves the taps at once (a respan on the
    // old period), before the one reading ahead meets it while its partner
    // still reads the old note: the two notes would sum by power, 3 dB down.
    NoteChangeWatch noteChange;
    // Whether the voice is shifted: two of its periods fit a span around the
    // centre delay (as lowLimit holds that choice). Where they do not, fitGain
    // ramps over 10 ms from the wet share to the dry voice, or, for a
    // corrector that is silentWhenUnfit (a harmony voice), to silence.
    bool voiceFits = true;
    double fitGain = 1.0;
    bool silentWhenUnfit = false;  // set by the owner; reset keeps it
    // Holds the choice between shifted and as sung steady while a voice
    // hovers about the limit.
    LowLimitGate lowLimit;
    // A corrector leaving the shifted voice for the dry one fades while the
    // carrying tap passes the dry signal's delay, where the two are in phase;
    // until then the taps sweep on (leavePending). A fade at any other moment
    // can cancel the two and dip the level by 10 dB.
    bool leavePending = false;
    int32_t leaveWaitAnalyses = 0;
    double leaveLeadSamples = 1.0;  // half the fade: it is centred on the passing
    // Side of 1 the ratio was on at the previous sample; a change mirrors the
    // sweep phase so the tap delays stay continuous.
    bool ratioAtOrAboveOne = true;
    // Full wet share while the ratio is off 1, ramped over 10 ms: a hard
    // switch to the dry signal (another delay) clicks each time a corrected
    // voice's ratio passes close to 1, and a partial share beats.
    double hardTuneWet = 0.0;
    double hardTuneStep = 0.0;  // ramp per sample
    double wetShare = 0.0;      // the mix's wet share at the latest sample
    // exp() of the retune coefficient for the retune speed it was made from.
    double retuneCoef = 0.0;
    double retuneRest = 1.0;  // 1 - retuneCoef
    double retuneCoefSpeedMs = -1.0;

    // What an analysis found in the input alone, before any control is read.
    struct PeriodFinding {
        uint64_t atSample = 0;     // sampleCount when it was made
        bool pitched = false;      // a lag correlated well enough
        double correlation = 0.0;  // R of the best coarse lag; 0 when none
        double period = 0.0;       // in input samples, when pitched
        double coarsePeriod = 0.0; // of the best lag, in input samples, also when not pitched
    };
    PeriodFinding lastFinding;

    void reset(double rate);
    // `twin`, when given, is a corrector that has been fed the very same
    // samples since the same reset, just before this one: its analyses are
    // taken over instead of repeated (the harmony's two voices hear one voice).
    float process(float input, const PitchControls& controls, const PitchCorrector* twin = nullptr);
    // `process` for each of `frames` samples in turn, with one controls
    // record for all of them; the output may be the input buffer itself.
    void processBlock(const float* input, float* output, int frames, const PitchControls& controls,
                      const PitchCorrector* twin = nullptr);
    // processBlock with the crossfade's cosine from Math (fast_math.h):
    // FastMath runs, PlainMath is the library's, which tests hold it to.
    template <class Math>
    void processBlockWith(const float* input, float* output, int frames, const PitchControls& controls,
                          const PitchCorrector* twin = nullptr);
    // The stages of processBlockWith, for callers that run two correctors in
    // step: startRun takes up to `frames` samples, never past the next
    // analysis, into the rings and works out their ratios, shifted and dry
    // samples; the balance (formant) turns the shifted samples into wet ones;
    // finishRun mixes those with the dry ones into `output`.
    static constexpr int kRun = 64;
    struct Run {
        int frames = 0;
        double ratios[kRun];
        double fitGains[kRun];  // fitGain after each sample
        double shifted[kRun];
        double dry[kRun];
        double wet[kRun];
    };
    template <class Math>
    void startRun(const float* input, int frames, const PitchControls& controls, const PitchCorrector* twin, Run& run);
    void finishRun(const Run& run, float* output, const PitchControls& controls);
    // One analysis: the period found on the decimated history and refined on
    // the full-rate input, and what follows from it; run by process every hop.
    void estimatePitch(const PitchControls& controls, const PitchCorrector* twin = nullptr);
    // The search for the period on the rings as they stand.
    PeriodFinding findPeriod() const;

    // The input ring read between samples at `position` (at least 0, so
    // truncation is the floor; whole laps of the ring are ignored), linearly
    // interpolated. Defined here so the shifter's taps inline it.
    double inputAt(double position) const {
        const int i0 = static_cast<int>(position);
        const double fraction = position - i0;
        const double a = inputRing[i0 & (kInputRingSize - 1)];
        const double b = inputRing[(i0 + 1) & (kInputRingSize - 1)];
        return a + (b - a) * fraction;
    }

    int hopSamples() const;  // analysis hop: 20 ms of input
    int minLag() const;      // shortest period searched, in decimated samples
    int maxLag() const;      // longest period searched, in decimated samples
    // The span that suits a period of `periodSamples`: an even number of
    // periods, so a wrap jumps by whole periods and the taps, half a span
    // apart, stay in phase; kDefaultSweep where two periods do not fit.
    static double sweepForPeriod(double periodSamples);
    // Whether two periods fit within the widest span.
    static bool periodFits(double periodSamples);
    // When the span no longer holds a whole number of `periodSamples` in half
    // of it, or `always` (the first pitched analysis after none, the first
    // without pitch after one, or a note change in between), moves the taps to a new pair on `span` and
    // fades the old pair out. `heardTo` is the ring slot after the newest
    // sample the decision heard (writeIndex, or less in mid-run).
    void respanFor(double periodSamples, bool always, double span, int32_t heardTo);
    // The offset from `around` (a delay, within half a period) at which one
    // tap reads in phase with the weighted sum of taps at `delays` (before
    // the slot `heardTo`); 0 when they read silence.
    static constexpr int kMinPhaseWindow = 128;
    static constexpr int kMaxPhaseWindow = 512;
    double inPhaseOffset(const std::array<double, 3>& delays, const std::array<double, 3>& weights, double around,
                         double periodSamples, int32_t heardTo) const;
    // Whether a voice of `periodSamples` that has just become too low to
    // shift may sweep on, in tune and in phase, until its taps line up with
    // the dry signal.
    bool mayLeaveAligned(double periodSamples, bool onset) const;
    // The voice from here on unshifted: as sung, or silent for a corrector
    // that is silentWhenUnfit.
    void leaveShifted();
};

}  // namespace zantrel
