#include "dsp/pitch_target.h"

#include <algorithm>
#include <cmath>

namespace zantrel {

namespace {
constexpr double kMaxFlexWindow = 0.48;     // semitones left alone at flex tune 100
constexpr double kMaxHumanizeCut = 0.65;
constexpr int kMaxHeldCount = 50;
constexpr double kRestartJump = 0.6;        // semitones within one note that restart the smoothing
constexpr double kMaxVibrato = 0.35;        // semitones
// The analysis window (about 46 ms at every rate) reaches back before a
// note's start for its first analyses, and those readings lean towards what
// came before; the smoothing restarts at each of them, or it would carry
// their error as a vibrato for hundreds of milliseconds.
constexpr int kOnsetAnalyses = 3;
// 1 - e^(-hop / tau) for the nominal 20 ms hop with 20 ms and 120 ms.
constexpr double kFastStep = 0.6321205588285577;
constexpr double kSlowStep = 0.15351827510938598;

double correctionAmount(double deviation, const PitchControls& controls, int heldCount) {
    const double flex = controls.flexTune;
    const double window = flex < 0.0 ? 0.0 : kMaxFlexWindow * std::min(flex, 100.0) / 100.0;
    const double flexAmount = std::clamp(flex / 100.0, 0.0, 1.0);
    const double ramp = std::clamp((deviation - window) / std::max(0.5 - window, 0.02), 0.0, 1.0);
    const double flexFactor = deviation > window ? 1.0 - flexAmount * (1.0 - ramp) : 0.0;
    const double hold = std::clamp(2.0 * (0.02 * heldCount - 0.12), 0.0, 1.0);
    const double humanize = std::clamp(controls.humanize / 100.0, 0.0, 1.0);
    return (1.0 - kMaxHumanizeCut * humanize * hold) * flexFactor;
}
}  // namespace

PitchTarget choosePitchTarget(double detectedHz, const PitchControls& controls, const NoteHold& previous) {
    PitchTarget t;
    t.hold = previous;
    const double reference = std::clamp(controls.referenceTuning, 430.0, 450.0);
    const double o = 69.0 + 12.0 * std::log2(detectedHz / reference);
    t.observedNote = o;

    const int note = controls.manualNote >= 0 ? controls.manualNote : nearestAllowedNote(o, controls);
    NoteHold& h = t.hold;
    if (note < 0) {
        h.heldNote = -1;
        h.heldCount = 0;
        return t;
    }
    t.note = note;

    if (note != h.heldNote) {
        h.heldNote = note;
        h.heldCount = 0;
        h.fastNote = o;
        h.slowNote = o;
    } else {
        h.heldCount = std::min(h.heldCount, kMaxHeldCount - 1) + 1;
        if (h.heldCount < kOnsetAnalyses || std::fabs(o - h.slowNote) > kRestartJump) {
            h.fastNote = o;
            h.slowNote = o;
        } else {
            h.fastNote += kFastStep * (o - h.fastNote);
            h.slowNote += kSlowStep * (o - h.slowNote);
        }
    }

    t.amount = correctionAmount(std::fabs(note - o), controls, h.heldCount);
    const double vibrato = std::clamp(h.fastNote - h.slowNote, -kMaxVibrato, kMaxVibrato);
    const double vibratoFactor = std::clamp(controls.vibrato / 100.0, -1.0, 1.0) + 1.0;
    t.shiftSemitones = (note - o) * t.amount + vibratoFactor * vibrato + controls.transpose;
    return t;
}

}  // namespace zantrel
