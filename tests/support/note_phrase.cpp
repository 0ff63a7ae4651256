/*
 * Builds a phrase of sixteen detuned tones with silence between them, then measures, note by note,
 * how far a processed output strays in pitch and how deep its level dips. notePhrase lays the
 * tones at fixed onsets and records each tone's nominal and sung note. measureNotes walks that
 * same note list, shifts each onset by the caller's delay, and scans part of the output with
 * estimatePitchHz for pitch and rmsDb for level. Onsets and stretches are frame counts, so the
 * output must be measured at the sample rate the phrase was built at.
 */
#include "tests/support/note_phrase.h"

#include <algorithm>
#include <cmath>

#include "tests/support/notes.h"
#include "tests/support/signals.h"

namespace zantrel::test {

namespace {

constexpr double kNoteSeconds = 1.2;
constexpr double kGapSeconds = 0.3;
constexpr double kEdgeSeconds = 0.005;  // raised-cosine attack and release
constexpr double kAmplitude = 0.4;
// Notes and their detuning in semitones, in an order that jumps about, so
// every onset meets a period far from the previous note's.
constexpr int kNotes[16] = {45, 62, 38, 57, 50, 69, 41, 64, 48, 59, 43, 67, 52, 60, 55, 65};
constexpr int kLowNotes[16] = {45, 52, 38, 47, 43, 55, 40, 50, 44, 53, 39, 48, 46, 54, 41, 51};
constexpr double kDetune[16] = {0.10, -0.45, 0.30, -0.20, 0.45, -0.10, 0.25, -0.35,
                                0.15, -0.30, 0.40, -0.15, 0.20, -0.40, 0.35, -0.25};
constexpr double kPitchStretchSeconds = 0.1;
constexpr double kPitchHopSeconds = 0.05;
constexpr double kLevelStretchSeconds = 0.02;  // at least; whole periods of the note
constexpr double kSearchRatio = 1.04;          // the pitch is searched within +-68 cents

// A glottal-like series: harmonics falling 6 dB an octave below 5 kHz.
double voiceLikeSample(double phase, double hz) {
    double s = 0.0;
    double norm = 0.0;
    // Harmonics stop at the twelfth or below 5 kHz, whichever comes first: at 440 Hz that is h =
    // 1..11, since 11 x 440 = 4840 and 12 x 440 = 5280.
    for (int h = 1; h <= 12 && h * hz < 5000.0; ++h) {
        s += std::sin(h * phase) / h;
        norm += 1.0 / h;
    }
    // With one harmonic (any tone at 2500 Hz or above), norm is 1 and this returns a plain sine.
    return s / std::sqrt(norm);
}

}  // namespace

std::string waveName(NoteWave wave) { return wave == NoteWave::sine ? "sine" : "voice-like"; }

double waveSample(NoteWave wave, double phase, double hz) {
    return wave == NoteWave::sine ? std::sin(phase) : voiceLikeSample(phase, hz);
}

NotePhrase notePhrase(double sampleRate, NoteWave wave, bool low) {
    NotePhrase phrase;
    const int noteFrames = static_cast<int>(kNoteSeconds * sampleRate);
    const int gapFrames = static_cast<int>(kGapSeconds * sampleRate);
    const int edge = static_cast<int>(kEdgeSeconds * sampleRate);
    // Sixteen note-plus-gap slots and a trailing gap. At 48 kHz that is 16 x (57600 + 14400) +
    // 14400 = 1166400 frames, all silence until written.
    phrase.samples.assign(static_cast<size_t>(16 * (noteFrames + gapFrames) + gapFrames), 0.0f);
    for (int k = 0; k < 16; ++k) {
        PhraseNote n;
        n.note = (low ? kLowNotes : kNotes)[k];
        n.sungNote = n.note + kDetune[k];
        n.onset = gapFrames + k * (noteFrames + gapFrames);
        const double hz = hzOfNote(n.sungNote);
        const double step = kTwoPi * hz / sampleRate;
        for (int i = 0; i < noteFrames; ++i) {
            const double phase = step * i;
            double envelope = 1.0;
            // fromEdge is the distance to the nearer end of the tone, so one test shapes both
            // attack and release. At 48 kHz edge is 240 frames.
            const int fromEdge = std::min(i, noteFrames - 1 - i);
            if (fromEdge < edge) envelope = 0.5 - 0.5 * std::cos(kTwoPi * 0.5 * fromEdge / edge);
            const double s = waveSample(wave, phase, hz);
            phrase.samples[static_cast<size_t>(n.onset + i)] = static_cast<float>(kAmplitude * envelope * s);
        }
        phrase.notes.push_back(n);
    }
    return phrase;
}

std::vector<NoteFigures> measureNotes(const NotePhrase& phrase, const std::vector<float>& output, double sampleRate,
                                      int delay, double fromSeconds, double toSeconds) {
    std::vector<NoteFigures> figures;
    for (const PhraseNote& n : phrase.notes) {
        NoteFigures f;
        // Measured against the nominal note, not the sung one, so an uncorrected tone reads about
        // its own detune, for example 30 cents for a kDetune of 0.30.
        const double hz = hzOfNote(n.note);
        const int begin = n.onset + delay + static_cast<int>(fromSeconds * sampleRate);
        const int end = std::min(n.onset + delay + static_cast<int>(toSeconds * sampleRate),
                                 static_cast<int>(output.size()));
        const int pitchStretch = static_cast<int>(kPitchStretchSeconds * sampleRate);
        const int pitchHop = static_cast<int>(kPitchHopSeconds * sampleRate);
        // With the defaults at 48 kHz the span is 48000 frames and 19 windows fit. A span shorter
        // than one window leaves worstCents at 0.
        for (int at = begin; at + pitchStretch <= end; at += pitchHop) {
            const double measured = estimatePitchHz(output, sampleRate, at, at + pitchStretch, hz / kSearchRatio,
                                                    hz * kSearchRatio);
            f.worstCents = std::max(f.worstCents, std::fabs(centsBetween(measured, hz)));
        }
        // Stretches of whole periods of the note, so a steady note reads a
        // steady level, half a stretch apart.
        const double period = sampleRate / hz;
        // At 110 Hz and 48 kHz: ceil(0.02 x 110) = 3 periods of 436.36 frames, rounded to 1309.
        const int stretch = static_cast<int>(std::round(std::ceil(kLevelStretchSeconds * hz) * period));
        std::vector<double> levels;
        for (int at = begin; at + stretch <= end; at += stretch / 2) levels.push_back(rmsDb(output, at, at + stretch));
        if (!levels.empty()) {
            std::vector<double> sorted = levels;
            // Takes the median of a copy, so levels stays in time order. For an even count it
            // takes the upper middle value. When no stretch fits, levelDb and deepestDipDb stay 0.
            std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
            f.levelDb = sorted[sorted.size() / 2];
            f.deepestDipDb = std::min(0.0, *std::min_element(levels.begin(), levels.end()) - f.levelDb);
        }
        figures.push_back(f);
    }
    return figures;
}

}  // namespace zantrel::test
