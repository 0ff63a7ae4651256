#include "dsp/harmony.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "dsp/fast_math.h"
#include "dsp/sample_guard.h"
#include "dsp/sample_rate.h"

namespace zantrel {

namespace {
enum Row { kKey, kScale, kVoiceA, kVoiceB, kLevelA, kLevelB, kWidth, kMix, kOutput };

constexpr double kRetuneMs = 12.0;
constexpr double kFormantBalancePercent = 70.0;
constexpr double kLowestBaseHz = 70.0;
constexpr double kHighestBaseHz = 900.0;
// A walk of this many steps reaches a bound from any note, so larger step
// counts change nothing and are cut here to keep the loop short.
constexpr int kMaxSteps = kHighestNote - kLowestNote + 1;

// Truncates towards zero within [lo, hi]; NaN counts as 0.
int wholeNumber(double v, int lo, int hi) {
    if (std::isnan(v)) v = 0.0;
    if (v < lo) return lo;
    if (v > hi) return hi;
    return static_cast<int>(v);
}

}  // namespace

double FxHarmony::DbGain::operator()(double controlDb) {
    if (!(controlDb == db)) {
        db = controlDb;
        gain = std::pow(10.0, controlDb / 20.0);
    }
    return gain;
}

int FxHarmony::WalkedNote::operator()(int baseNote, int stepCount, const PitchControls& scaleRule) {
    if (baseNote != base || stepCount != steps || scaleRule.key != key || scaleRule.scale != scale) {
        base = baseNote;
        steps = stepCount;
        key = scaleRule.key;
        scale = scaleRule.scale;
        note = scaleWalk(baseNote, stepCount, scaleRule);
    }
    return note;
}

int scaleWalk(int baseNote, int steps, const PitchControls& scaleRule) {
    int note = baseNote;
    const int direction = steps < 0 ? -1 : 1;
    for (int s = std::min(std::abs(steps), kMaxSteps); s > 0; --s) {
        note += direction;
        while (note >= kLowestNote && note <= kHighestNote && !noteAllowed(note, scaleRule)) note += direction;
        note = std::clamp(note, kLowestNote, kHighestNote);
    }
    return note;
}

void FxHarmony::reset(double rate) {
    sampleRate = kPitchShiftRates.clamp(rate);
    voiceA.reset(sampleRate);
    voiceB.reset(sampleRate);
    // A voice too low to shift would sound the sung note, a wrong one here.
    voiceA.silentWhenUnfit = true;
    voiceB.silentWhenUnfit = true;
    std::fill(std::begin(dryL), std::end(dryL), 0.0f);
    std::fill(std::begin(dryR), std::end(dryR), 0.0f);
    dryIndex = 0;
    lateA = 0.0f;
    lateB = 0.0f;
    baseNoteKey = -1;
    baseNoteScale = -1;
    walkA = {};
    walkB = {};
}

StereoFrame FxHarmony::process(float left, float right, const FxControls& controls) {
    return processOneFrame(*this, left, right, controls);
}

void FxHarmony::processBlock(const StereoBlock& block, const FxControls& controls) {
    processBlockWith<FastMath>(block, controls);
}

template <class Math>
void FxHarmony::processBlockWith(const StereoBlock& block, const FxControls& controls) {
    PitchControls voice;
    voice.key = wholeNumber(controls[kKey], 0, 11);
    voice.scale = wholeNumber(controls[kScale], 0, 2);
    voice.retuneSpeed = kRetuneMs;
    voice.flexTune = 0.0;
    voice.formantBalance = kFormantBalancePercent;
    const int stepsA = wholeNumber(controls[kVoiceA], -kMaxSteps, kMaxSteps);
    const int stepsB = wholeNumber(controls[kVoiceB], -kMaxSteps, kMaxSteps);
    const bool scaleSteps = controls[kScale] >= 1.0;
    const double levelA = gainA(controls[kLevelA]);
    const double levelB = gainB(controls[kLevelB]);
    const double w = controls[kWidth] / 100.0;
    const double m = controls[kMix] / 100.0;
    const double g = gainOut(controls[kOutput]);

    // Runs end where voice A analyses, the only place the sung note moves:
    // within a run each voice's settings hold, and at its end voice B takes
    // voice A's analysis of the same input. Both voices hear the same samples
    // from the same reset, so their balances' dry filters are one.
    PitchCorrector::Run runA;
    PitchCorrector::Run runB;
    float mono[PitchCorrector::kRun];
    float wetA[PitchCorrector::kRun];
    float wetB[PitchCorrector::kRun];
    const float* left = block.left;
    const float* right = block.right;
    float* outLeft = block.outLeft;
    float* outRight = block.outRight;
    for (int frames = block.frames; frames > 0;) {
        const uint64_t untilAnalysis = voiceA.nextAnalysis - voiceA.sampleCount;  // at least 1
        const int n = static_cast<int>(
            std::min<uint64_t>({static_cast<uint64_t>(frames), PitchCorrector::kRun, untilAnalysis}));

        // The sung note comes from voice A's latest analysis (A4 fixed at 440 Hz).
        const double f = voiceA.detectedFrequency;
        if (!(f == baseNoteHz) || voice.key != baseNoteKey || voice.scale != baseNoteScale) {
            baseNoteHz = f;
            baseNoteKey = voice.key;
            baseNoteScale = voice.scale;
            baseNote = -1;
            if (f > kLowestBaseHz && f < kHighestBaseHz) {
                baseNote = nearestAllowedNote(69.0 + 12.0 * std::log2(f / 440.0), voice);
            }
        }
        auto aim = [&](int steps, WalkedNote& walk) {
            PitchControls record = voice;
            if (baseNote < 0) {
                // No sung note: each voice finds its own and transposes by semitones.
                record.manualNote = -1;
                record.transpose = steps;
            } else {
                record.transpose = 0;
                record.manualNote = scaleSteps ? walk(baseNote, steps, voice)
                                               : std::clamp(baseNote + steps, kLowestNote, kHighestNote);
            }
            return record;
        };

        for (int k = 0; k < n; ++k) mono[k] = (left[k] + right[k]) * 0.5f;
        const PitchControls recordA = aim(stepsA, walkA);
        const PitchControls recordB = aim(stepsB, walkB);
        voiceA.startRun<Math>(mono, n, recordA, nullptr, runA);
        voiceB.startRun<Math>(mono, n, recordB, &voiceA, runB);
        FormantBalance::processTwins(voiceA.balance, voiceB.balance, runA.dry, runA.shifted, runB.shifted, runA.wet,
                                     runB.wet, n, recordA.formantBalance);
        voiceA.finishRun(runA, wetA, recordA);
        voiceB.finishRun(runB, wetB, recordB);

        for (int k = 0; k < n; ++k) {
            const double a = levelA * lateA;
            const double b = levelB * lateB;
            lateA = wetA[k];
            lateB = wetB[k];
            const size_t readSlot = static_cast<size_t>((dryIndex + kDryDelayFrames) % kDryRingSize);
            const double dryLeft = dryL[readSlot];
            const double dryRight = dryR[readSlot];
            dryL[dryIndex] = left[k];
            dryR[dryIndex] = right[k];
            dryIndex = (dryIndex + 1) % kDryRingSize;
            const double mixedLeft = g * (m * ((0.5 + 0.5 * w) * a + (0.5 - 0.5 * w) * b) + (1.0 - m) * dryLeft);
            const double mixedRight = g * (m * ((0.5 - 0.5 * w) * a + (0.5 + 0.5 * w) * b) + (1.0 - m) * dryRight);
            outLeft[k] = guardSample(mixedLeft);
            outRight[k] = guardSample(mixedRight);
        }
        left += n;
        right += n;
        outLeft += n;
        outRight += n;
        frames -= n;
    }
}

template void FxHarmony::processBlockWith<PlainMath>(const StereoBlock&, const FxControls&);
template void FxHarmony::processBlockWith<FastMath>(const StereoBlock&, const FxControls&);

}  // namespace zantrel
