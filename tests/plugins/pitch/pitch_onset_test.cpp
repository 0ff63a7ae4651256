// Note onsets through the bundle, as a host hears them: a phrase of 16
// separate notes, each 10 to 45 cents off its note, hard-tuned chromatically
// at the fastest retune speed. From 100 ms after each onset every note must
// hold its level and sit on its note, however far its period is from the
// previous note's; and speech must come out as loud as it went in (frame by
// frame where its level is steady), without clicks where voicing starts.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "tests/plugins/pitch_support/pitch_bundle.h"
#include "tests/support/note_phrase.h"
#include "tests/support/speech_figures.h"
#include "tests/support/voice_sample.h"

namespace zantrel::test {
namespace {

constexpr double kDeepestDipDb = -1.0;

std::vector<float> renderMono(double rate, const std::vector<float>& in) {
    return renderPitchMono(rate, in, 512, fastestHardTune());
}

class PitchOnsets : public testing::TestWithParam<std::tuple<double, NoteWave>> {};

TEST_P(PitchOnsets, EveryNoteHoldsItsLevelAndPitchFrom100Milliseconds) {
    const auto& [rate, wave] = GetParam();
    const NotePhrase phrase = notePhrase(rate, wave);
    const std::vector<float> out = renderMono(rate, phrase.samples);
    ASSERT_EQ(out.size(), phrase.samples.size());
    const std::vector<NoteFigures> figures = measureNotes(phrase, out, rate, kPitchDelay);
    for (size_t k = 0; k < figures.size(); ++k) {
        const PhraseNote& n = phrase.notes[k];
        const std::string what = "note " + std::to_string(k) + " (" + std::to_string(n.sungNote) + " sung, " +
                                 std::to_string(n.note) + " wanted)";
        EXPECT_LE(figures[k].worstCents, kInTuneCents) << what;
        EXPECT_GE(figures[k].deepestDipDb, kDeepestDipDb) << what << " at " << figures[k].levelDb << " dB";
    }
}

INSTANTIATE_TEST_SUITE_P(Phrase, PitchOnsets,
                         testing::Combine(testing::Values(44100.0, 48000.0),
                                          testing::Values(NoteWave::sine, NoteWave::voiceLike)),
                         [](const auto& info) {
                             return rateName(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == NoteWave::sine ? "_sine" : "_voiceLike");
                         });

constexpr double kMostQuietPercent = 0.5;
// A click puts broadband energy above 13 kHz within a few tens of dB of the
// voice; espeak-ng's voice has none there, and the corrected voice must keep
// the band at least 60 dB under the loudest frame (or no higher than the
// input's).
constexpr double kHighBandDb = -60.0;

class PitchSpeech : public testing::TestWithParam<std::tuple<double, Speaker>> {};

TEST_P(PitchSpeech, VoicedFramesKeepTheirLevelAndOnsetsAddNoHighBand) {
    const auto& [rate, speaker] = GetParam();
    std::vector<float> in = speakerSample(rate, speaker);
    const size_t spoken = in.size();
    in.resize(spoken + static_cast<size_t>(rate / 2), 0.0f);  // room for the delay
    const std::vector<float> out = renderMono(rate, in);
    ASSERT_EQ(out.size(), in.size());
    in.resize(spoken);
    const SpeechFigures f = speechFigures(in, out, rate, kPitchDelay);
    EXPECT_GT(f.steadyFrames, 200);
    EXPECT_GT(f.onsets, 10);
    EXPECT_LE(f.steadyQuietPercent, kMostQuietPercent) << f.steadyQuietFrames << " of " << f.steadyFrames;
    EXPECT_LE(f.highBandDb, std::max(kHighBandDb, f.inputHighBandDb)) << "the input's: " << f.inputHighBandDb;
}

INSTANTIATE_TEST_SUITE_P(Espeak, PitchSpeech,
                         testing::Combine(testing::Values(44100.0, 48000.0),
                                          testing::Values(Speaker::male, Speaker::female)),
                         [](const auto& info) {
                             return rateName(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == Speaker::male ? "_male" : "_female");
                         });

}  // namespace
}  // namespace zantrel::test
