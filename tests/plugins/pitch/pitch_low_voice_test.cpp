// Low voices at 96 and 192 kHz through the bundle. The taps sweep a span of
// at most 2046 samples around the fixed 1024-sample delay, so two periods fit
// only from about 94 Hz at 96 kHz and 188 Hz at 192 kHz. Voices that fit are
// tuned as at any rate; lower ones are left as sung: the output is the clean
// input on its own delay, one line at the sung pitch.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/plugins/pitch_support/pitch_bundle.h"
#include "tests/support/note_phrase.h"
#include "tests/support/signals.h"
#include "tests/support/spectrum.h"

namespace zantrel::test::pitch_low_voice_test {
namespace {

constexpr double kCleanDb = 30.0;
constexpr double kNeighbourhoodHz = 150.0;
constexpr double kWidestSpan = 2046.0;
constexpr double kFromSeconds = 0.1;
constexpr double kToSeconds = 0.4;  // from 100 ms after each onset, 300 ms of it

bool twoPeriodsFit(double hz, double rate) { return 2.0 * rate / hz <= kWidestSpan; }

std::vector<float> renderMono(double rate, const std::vector<float>& in) {
    return renderPitchMono(rate, in, 4096, fastestHardTune());
}

// One line at `expectedHz` within 3 cents, every other within 150 Hz at least
// 30 dB below it, over [begin, end) of `out`.
void expectOneLine(const std::vector<float>& out, double rate, int begin, int end, double expectedHz,
                   const std::string& what) {
    const WindowedStretch stretch(out, rate, begin, end);
    const SpectralLine line = stretch.strongestLine(expectedHz * std::sqrt(0.5), expectedHz * std::sqrt(2.0));
    const SpectralLine next = stretch.strongestNeighbour(line, kNeighbourhoodHz);
    EXPECT_NEAR(centsBetween(line.hz, expectedHz), 0.0, kInTuneCents) << what << ": line at " << line.hz << " Hz";
    EXPECT_LT(next.db, line.db - kCleanDb) << what << ": a line at " << next.hz << " Hz, " << line.db - next.db
                                           << " dB under " << line.hz;
}

class PitchLowVoices : public testing::TestWithParam<double> {};

// The phrase moved down to 70..200 Hz: at 96 kHz the lowest notes do not fit,
// at 192 kHz nearly none do.
TEST_P(PitchLowVoices, FitAreTunedAndTheRestLeftAsSung) {
    const double rate = GetParam();
    const NotePhrase phrase = notePhrase(rate, NoteWave::sine, true);
    const std::vector<float> out = renderMono(rate, phrase.samples);
    ASSERT_EQ(out.size(), phrase.samples.size());
    int fit = 0;
    for (const PhraseNote& n : phrase.notes) {
        const double sungHz = hzOfNote(n.sungNote);
        const bool fits = twoPeriodsFit(sungHz, rate);
        fit += fits;
        const int begin = n.onset + kPitchDelay + static_cast<int>(kFromSeconds * rate);
        const int end = n.onset + kPitchDelay + static_cast<int>(kToSeconds * rate);
        expectOneLine(out, rate, begin, end, fits ? hzOfNote(n.note) : sungHz,
                      std::to_string(sungHz) + " Hz " + (fits ? "tuned" : "left as sung"));
    }
    EXPECT_GT(fit, 0);
    EXPECT_LT(fit, 16);
}

INSTANTIATE_TEST_SUITE_P(HighRates, PitchLowVoices, testing::Values(96000.0, 192000.0),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)); });

// Steady tones on either side of the limit: tuned above it, and below it the
// input itself, sample for sample, once the wet share has faded.
TEST(PitchLowVoiceTones, BelowTheLimitTheOutputIsTheDelayedInput) {
    struct Case {
        double rate;
        double hz;
    };
    for (const Case& c : {Case{96000, 80.0}, Case{96000, 112.0}, Case{192000, 150.0}, Case{192000, 205.0}}) {
        const int frames = static_cast<int>(0.8 * c.rate);
        const std::vector<float> in = sine(c.hz, c.rate, frames, 0.4);
        const std::vector<float> out = renderMono(c.rate, in);
        ASSERT_EQ(out.size(), in.size());
        const int begin = static_cast<int>(0.3 * c.rate);
        const std::string what = std::to_string(c.hz) + " Hz at " + std::to_string(c.rate);
        if (twoPeriodsFit(c.hz, c.rate)) {
            const double note = std::round(69.0 + 12.0 * std::log2(c.hz / 440.0));
            expectOneLine(out, c.rate, begin, frames, hzOfNote(note), what);
            continue;
        }
        for (int i = begin; i < frames; ++i) {
            ASSERT_EQ(out[static_cast<size_t>(i)], in[static_cast<size_t>(i - kPitchDelay)]) << what << " frame " << i;
        }
    }
}

}  // namespace
}  // namespace zantrel::test::pitch_low_voice_test
