// The level of a corrected voice through the bundle, as a host hears it, where
// the shifter changes what it does: a sung vibrato at the default settings
// (small corrections come and go twice per vibrato cycle), legato jumps
// between notes without a silence (the shifter's taps move to a span that
// fits the new period), and the onsets of the note phrase (the taps move to
// the voice's timing). Mixing or crossfading two readings that are not in
// phase takes level away, or, when fast, adds a tick.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "tests/plugins/pitch_support/pitch_bundle.h"
#include "tests/support/note_phrase.h"
#include "tests/support/signals.h"

namespace zantrel::test {
namespace {

constexpr int32_t kPitchLevelTestBlock = 256;
constexpr double kPitchLevelFrameSeconds = 0.01;
constexpr double kPitchMostLevelLossDb = 1.5;
constexpr double kPitchQuietFrameDb = -1.0;
constexpr double kPitchMostQuietFramePercent = 5.0;

// A tone whose pitch follows `noteAt` (fractional MIDI note per frame).
template <class NoteAt>
std::vector<float> pitchGlidingTone(double rate, int frames, NoteWave wave, NoteAt noteAt) {
    std::vector<float> out(static_cast<size_t>(frames));
    double phase = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double hz = hzOfNote(noteAt(i));
        out[static_cast<size_t>(i)] = static_cast<float>(0.4 * waveSample(wave, phase, hz));
        phase = std::fmod(phase + kTwoPi * hz / rate, kTwoPi);
    }
    return out;
}

struct PitchLevelLoss {
    double worstDb = 0.0;       // the deepest frame, output against input (<= 0)
    double quietPercent = 0.0;  // frames more than 1 dB down
    double worstAtSeconds = 0.0;
};

// Frames of `frame` samples of the output (lagging by the bundle's delay)
// against the same frames of the input, over input frames [begin, end).
PitchLevelLoss pitchLevelLoss(const std::vector<float>& in, const std::vector<float>& out, double rate, int begin,
                              int end, int frame) {
    PitchLevelLoss loss;
    int frames = 0;
    int quiet = 0;
    for (int at = begin; at + frame <= end; at += frame) {
        const double d = rmsDb(out, at + kPitchDelay, at + kPitchDelay + frame) - rmsDb(in, at, at + frame);
        ++frames;
        quiet += d < kPitchQuietFrameDb;
        if (d < loss.worstDb) {
            loss.worstDb = d;
            loss.worstAtSeconds = (at - begin) / rate;
        }
    }
    loss.quietPercent = frames > 0 ? 100.0 * quiet / frames : 0.0;
    return loss;
}

std::string pitchLevelRateName(double rate) { return std::to_string(static_cast<int>(rate)); }

// Sung vibrato at the default settings (retune 25 ms, flex tune 15 %): 5.5 Hz,
// centred 20 cents off its note, so the corrections pass through small ones.
struct PitchVibratoCase {
    double rate;
    double hz;
    double depthCents;
};

class PitchVibratoLevel : public testing::TestWithParam<PitchVibratoCase> {};

TEST_P(PitchVibratoLevel, OutputHoldsTheInputLevel) {
    const PitchVibratoCase c = GetParam();
    const int frames = static_cast<int>(2.5 * c.rate);
    const double centre = 69.0 + 12.0 * std::log2(c.hz / 440.0);
    const std::vector<float> in = pitchGlidingTone(c.rate, frames + kPitchDelay, NoteWave::voiceLike, [&](int i) {
        return centre + c.depthCents / 100.0 * std::sin(kTwoPi * 5.5 * i / c.rate);
    });
    const std::vector<float> out = renderPitchMono(c.rate, in, kPitchLevelTestBlock, {});
    ASSERT_EQ(out.size(), in.size());
    const int settled = static_cast<int>(0.5 * c.rate);
    const int tenMs = static_cast<int>(kPitchLevelFrameSeconds * c.rate);
    const PitchLevelLoss loss = pitchLevelLoss(in, out, c.rate, settled, frames, tenMs);
    EXPECT_GE(loss.worstDb, -kPitchMostLevelLossDb) << "at " << loss.worstAtSeconds << " s";
    // A 10 ms frame of a low voice holds a period and a bit, so its level
    // swings with where the frame cuts the wave, by up to 1.3 dB at 110 Hz;
    // the share of quiet frames is counted over whole periods of the note.
    const int periods = static_cast<int>(std::ceil(kPitchLevelFrameSeconds * c.hz));
    const PitchLevelLoss wholePeriods =
        pitchLevelLoss(in, out, c.rate, settled, frames, static_cast<int>(std::round(periods * c.rate / c.hz)));
    EXPECT_LE(wholePeriods.quietPercent, kPitchMostQuietFramePercent)
        << "worst " << wholePeriods.worstDb << " dB; over 10 ms frames " << loss.quietPercent << " %";
}

std::vector<PitchVibratoCase> pitchVibratoCases() {
    std::vector<PitchVibratoCase> cases;
    for (double rate : {44100.0, 48000.0}) {
        for (double hz : {110.0, 196.0, 330.0}) {
            for (double depth : {30.0, 80.0}) cases.push_back({rate, hz, depth});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Defaults, PitchVibratoLevel, testing::ValuesIn(pitchVibratoCases()), [](const auto& info) {
    const PitchVibratoCase& c = info.param;
    return pitchLevelRateName(c.rate) + "_" + std::to_string(static_cast<int>(c.hz)) + "Hz_" +
           std::to_string(static_cast<int>(c.depthCents)) + "cents";
});

// A note held for 0.6 s, then, without a silence, one 1 to 12 semitones away,
// both sharp by the same amount so both are corrected: 20 cents from G3 up or
// from G4 down, and to and from A3 30 cents sharp, 1 to 12 semitones away.
// Fifths and octaves put whole periods of one note on whole periods of the
// other, where taps placed by their phase may land on the wrong note's.
struct PitchLegatoCase {
    double rate;
    NoteWave wave;
    double firstNote;  // fractional MIDI note
    int jump;          // semitones
};

class PitchLegatoLevel : public testing::TestWithParam<PitchLegatoCase> {};

TEST_P(PitchLegatoLevel, NoFrameNearTheJumpLosesLevel) {
    const PitchLegatoCase c = GetParam();
    const int jumpAt = static_cast<int>(0.6 * c.rate);
    const int frames = jumpAt + static_cast<int>(0.5 * c.rate);
    const std::vector<float> in = pitchGlidingTone(c.rate, frames + kPitchDelay, c.wave, [&](int i) {
        return i < jumpAt ? c.firstNote : c.firstNote + c.jump;
    });
    const std::vector<float> out = renderPitchMono(c.rate, in, kPitchLevelTestBlock, {});
    ASSERT_EQ(out.size(), in.size());
    // The frames of the first 150 ms of the new note.
    const PitchLevelLoss loss = pitchLevelLoss(in, out, c.rate, jumpAt, jumpAt + static_cast<int>(0.15 * c.rate),
                                               static_cast<int>(kPitchLevelFrameSeconds * c.rate));
    EXPECT_GE(loss.worstDb, -kPitchMostLevelLossDb) << loss.worstAtSeconds * 1000.0 << " ms after the jump";
}

std::vector<PitchLegatoCase> pitchLegatoCases() {
    constexpr double kSharpA3 = 57.3;
    std::vector<PitchLegatoCase> cases;
    for (double rate : {44100.0, 48000.0}) {
        for (NoteWave wave : {NoteWave::sine, NoteWave::voiceLike}) {
            for (int jump : {1, 2, 3, 5, 7, 12}) cases.push_back({rate, wave, 55.2, jump});
            for (int jump : {1, 2, 4, 7, 12}) cases.push_back({rate, wave, 67.2, -jump});
            for (int jump = 1; jump <= 12; ++jump) {
                cases.push_back({rate, wave, kSharpA3, jump});
                cases.push_back({rate, wave, kSharpA3 + jump, -jump});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Jumps, PitchLegatoLevel, testing::ValuesIn(pitchLegatoCases()), [](const auto& info) {
    const PitchLegatoCase& c = info.param;
    return pitchLevelRateName(c.rate) + (c.wave == NoteWave::sine ? "_sine_" : "_voiceLike_") +
           (c.firstNote == 55.2 || c.firstNote == 67.2 ? "" : "sharpA3_") + (c.jump > 0 ? "up" : "down") +
           std::to_string(std::abs(c.jump));
});

// The onset phrase of sines hard-tuned at the fastest retune speed: in the
// first 120 ms of each note, no 20 ms stretch (10 ms apart) has more than
// -60 dB of the note's level above 3 kHz. A sine shifted smoothly has none.
class PitchOnsetTick : public testing::TestWithParam<double> {};

TEST_P(PitchOnsetTick, FirstMillisecondsOfEachNoteStayClean) {
    const double rate = GetParam();
    const NotePhrase phrase = notePhrase(rate, NoteWave::sine);
    const std::vector<float> out = renderPitchMono(rate, phrase.samples, kPitchLevelTestBlock, fastestHardTune());
    ASSERT_EQ(out.size(), phrase.samples.size());
    const int stretch = static_cast<int>(0.02 * rate);
    const int hop = stretch / 2;
    for (size_t k = 0; k < phrase.notes.size(); ++k) {
        const int onset = phrase.notes[k].onset + kPitchDelay;
        const double noteDb = rmsDb(out, onset + static_cast<int>(0.2 * rate), onset + static_cast<int>(1.0 * rate));
        double worst = -400.0;
        double worstAt = 0.0;
        for (int at = onset; at + stretch <= onset + static_cast<int>(0.12 * rate); at += hop) {
            const double high = levelAboveDb(out, at, at + stretch, rate, 3000.0) - noteDb;
            if (high > worst) {
                worst = high;
                worstAt = (at - onset) / rate;
            }
        }
        EXPECT_LE(worst, -60.0) << "note " << k << " at " << worstAt * 1000.0 << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(Phrase, PitchOnsetTick, testing::Values(44100.0, 48000.0),
                         [](const auto& info) { return pitchLevelRateName(info.param); });

}  // namespace
}  // namespace zantrel::test
