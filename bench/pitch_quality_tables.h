#pragma once
// The tables of the pitch quality tool beyond the note phrase and speech:
// ours beside fat1 on the same input in the same run.

#include "bench/pitch_quality_renders.h"

namespace zantrel::bench {

// Sung vibrato (5.5 Hz, +-30 and +-80 cents, 110/220/330 Hz) at default
// settings: 10 ms output level minus input level, worst and share > 1 dB down.
void vibratoTable(const OurBundles& ours);
// Legato jumps of 1 to 12 semitones up and down without silence, sine and
// voice-like, default settings: deepest 10 ms level within 150 ms of the jump.
void legatoTable(const OurBundles& ours);
// The 16-note onset phrase, hard-tuned: energy above 3 kHz in the first
// 120 ms of each note, in dB re the note; worst note.
void onsetTickTable(const OurBundles& ours);
// The voice hovering about the low limit (rate / 1023, +-15 cents vibrato):
// switches between shifted and as sung, and dips below -1 dB.
void hoverTable(const OurBundles& ours);
// A 70 Hz note into the harmony: the voices' level over the first 100 ms.
void harmonyLowNoteTable(const OurBundles& ours);

}  // namespace zantrel::bench
