#pragma once
// What one pitch analysis decides once it has a detected frequency: the note
// to sing, how strongly to pull towards it and the resulting shift. Pure, so
// the decision can be checked without synthesising a voice.

#include <cstdint>

#include "dsp/pitch_controls.h"

namespace zantrel {

// Note hysteresis carried from one analysis to the next.
struct NoteHold {
    int32_t heldNote = -1;  // without transpose; -1 none
    int32_t heldCount = 0;  // consecutive analyses on heldNote, 0..50
    double fastNote = 0.0;  // detected note smoothed over 20 ms
    double slowNote = 0.0;  // detected note smoothed over 120 ms
};

struct PitchTarget {
    int32_t note = -1;            // chosen note without transpose; -1 when no note is allowed
    double observedNote = 0.0;    // detected pitch as a fractional note
    double amount = 0.0;          // correction strength 0..1 (flex tune and humanize)
    double shiftSemitones = 0.0;  // pitch shift to apply, transpose included
    NoteHold hold;                // hysteresis after this analysis
};

// Decides the target for a detected frequency (finite, positive) given the
// hysteresis the previous analysis left. Bypass is not applied here.
PitchTarget choosePitchTarget(double detectedHz, const PitchControls& controls, const NoteHold& previous);

}  // namespace zantrel
