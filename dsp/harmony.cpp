#include "dsp/harmony.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "dsp/sample_guard.h"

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
    sampleRate = rate;
    voiceA.reset(rate);
    voiceB.reset(rate);
    std::fill(std::begin(dryL), std::end(dryL), 0.0f);
    std::fill(std::begin(dryR), std::end(dryR), 0.0f);
    dryIndex = 0;
    baseNoteKey = -1;
    baseNoteScale = -1;
    walkA = {};
    walkB = {};
}

StereoFrame FxHarmony::process(float left, float right, const FxControls& controls) {
    PitchControls voice;
    voice.key = wholeNumber(controls[kKey], 0, 11);
    voice.scale = wholeNumber(controls[kScale], 0, 2);
    voice.retuneSpeed = kRetuneMs;
    voice.flexTune = 0.0;
    voice.formantBalance = kFormantBalancePercent;
    const int stepsA = wholeNumber(controls[kVoiceA], -kMaxSteps, kMaxSteps);
    const int stepsB = wholeNumber(controls[kVoiceB], -kMaxSteps, kMaxSteps);

    // The sung note comes from voice A's latest analysis (A4 fixed at 440 Hz).
    const double f = voiceA.detectedFrequency;
    if (!(f == baseNoteHz) || voice.key != baseNoteKey || voice.scale != baseNoteScale) {
        baseNoteHz = f;
        baseNoteKey = voice.key;
        baseNoteScale = voice.scale;
        baseNote = -1;
        if (f > kLowestBaseHz && f < kHighestBaseHz) baseNote = nearestAllowedNote(69.0 + 12.0 * std::log2(f / 440.0), voice);
    }

    const bool scaleSteps = controls[kScale] >= 1.0;
    auto aim = [&](int steps, WalkedNote& walk) {
        if (baseNote < 0) {
            // No sung note: each voice finds its own and transposes by semitones.
            voice.manualNote = -1;
            voice.transpose = steps;
        } else {
            voice.transpose = 0;
            voice.manualNote =
                scaleSteps ? walk(baseNote, steps, voice) : std::clamp(baseNote + steps, kLowestNote, kHighestNote);
        }
        return voice;
    };

    const float mono = (left + right) * 0.5f;
    const double a = gainA(controls[kLevelA]) * voiceA.process(mono, aim(stepsA, walkA));
    const double b = gainB(controls[kLevelB]) * voiceB.process(mono, aim(stepsB, walkB), &voiceA);

    // The voices lag 1023 samples; the dry pair lags 1024 frames.
    const size_t readSlot = static_cast<size_t>((dryIndex + kDryDelayFrames) % kDryRingSize);
    const double dryLeft = dryL[readSlot];
    const double dryRight = dryR[readSlot];
    dryL[dryIndex] = left;
    dryR[dryIndex] = right;
    dryIndex = (dryIndex + 1) % kDryRingSize;

    const double w = controls[kWidth] / 100.0;
    const double m = controls[kMix] / 100.0;
    const double g = gainOut(controls[kOutput]);
    const double outLeft = g * (m * ((0.5 + 0.5 * w) * a + (0.5 - 0.5 * w) * b) + (1.0 - m) * dryLeft);
    const double outRight = g * (m * ((0.5 - 0.5 * w) * a + (0.5 + 0.5 * w) * b) + (1.0 - m) * dryRight);
    return {guardSample(outLeft), guardSample(outRight)};
}

}  // namespace zantrel
