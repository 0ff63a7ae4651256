#pragma once
// A phrase of separate sung notes, each some cents off its note, and what a
// pitch corrector made of each note: its worst pitch and its deepest level
// dip once the note has begun. Shared by the tests and the measuring tool that
// sets a peer beside ours.

#include <string>
#include <vector>

namespace zantrel::test {

enum class NoteWave { sine, voiceLike };

struct PhraseNote {
    int note = 0;          // the MIDI note the tone is nearest to
    double sungNote = 0.0; // fractional MIDI note of the tone (A4 = 440 Hz)
    int onset = 0;         // first frame of the tone
};

struct NotePhrase {
    std::vector<float> samples;
    std::vector<PhraseNote> notes;
};

// 16 notes of 1.2 s with 0.3 s of silence before each, 10 to 45 cents off
// their notes. `low` false: 73 to 440 Hz; true: 70 to 200 Hz.
NotePhrase notePhrase(double sampleRate, NoteWave wave, bool low = false);

struct NoteFigures {
    double worstCents = 0.0;  // largest |cents| from the note of any stretch
    double deepestDipDb = 0.0;  // lowest stretch level relative to the note's median level (<= 0)
    double levelDb = 0.0;       // the note's median stretch level
};

// From `fromSeconds` to `toSeconds` after each note's onset in `output`, which
// lags the phrase by `delay` frames; each note is measured against its `note`.
std::vector<NoteFigures> measureNotes(const NotePhrase& phrase, const std::vector<float>& output, double sampleRate,
                                      int delay, double fromSeconds = 0.1, double toSeconds = 1.1);

std::string waveName(NoteWave wave);
// One sample of `wave` at `phase` radians of a tone of `hz`, peak about 1.
double waveSample(NoteWave wave, double phase, double hz);

}  // namespace zantrel::test
