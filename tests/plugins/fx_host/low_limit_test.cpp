// Voices at the lowest pitch the shifter takes, through the pitch corrector
// and harmony bundles. A voice hovering about the limit with vibrato is
// shifted or left as sung (the harmony voices: sounding or silent) and
// changes at most once per held note, without a dip in level; a harmony on a
// note far below the limit falls silent as soon as an analysis hears it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/pitch_runs.h"
#include "tests/support/signals.h"
#include "tests/support/sung_lines.h"

namespace zantrel::test {
namespace {

constexpr int kLowLimitDelay = 1023;   // the corrector's dry path
constexpr double kHoverSeconds = 5.0;

// The corrector's switches, the level about each one, and the harmony
// voices' switches, on 5 s of the hovering voice.
struct HoverFigures {
    int correctorSwitches = 0;
    LevelChange atSwitches;
    int voiceSwitches[2] = {0, 0};
};

CorrectorRun lowLimitCorrector(double rate, const std::vector<float>& in) {
    BundleSession s = openSession("ZantrelPitchCorrector", rate, 1, kPitchRunBlock);
    return s ? runCorrector(*s.plugin, in) : CorrectorRun{};
}

Channels lowLimitHarmony(double rate, const std::vector<float>& in) {
    BundleSession s = openSession("ZantrelHarmony", rate, 2, kPitchRunBlock);
    return s ? runHarmonyVoices(*s.plugin, in) : Channels{};
}

HoverFigures hoverFigures(double rate) {
    const std::vector<float> in = hoveringVoice(rate, kHoverSeconds);
    const int frames = static_cast<int>(in.size());
    HoverFigures f;
    const CorrectorRun corrector = lowLimitCorrector(rate, in);
    EXPECT_EQ(corrector.out.size(), in.size());
    f.correctorSwitches = static_cast<int>(corrector.switchFrames.size());
    f.atSwitches = levelAroundFrames(in, corrector.out, rate, kLowLimitDelay, corrector.switchFrames);
    const Channels voices = lowLimitHarmony(rate, in);
    EXPECT_EQ(voices.size(), 2u);
    const double inputDb = rmsDb(in);
    for (size_t v = 0; v < voices.size(); ++v) {
        f.voiceSwitches[v] = voiceSwitches(voices[v], inputDb, rate, kLowLimitDelay + 1, frames);
    }
    return f;
}

class LowLimitHover : public testing::TestWithParam<double> {};

TEST_P(LowLimitHover, ChangesAtMostOnceWithoutADip) {
    const double rate = GetParam();
    const HoverFigures f = hoverFigures(rate);
    EXPECT_LE(f.correctorSwitches, 1) << "corrector";
    EXPECT_EQ(f.atSwitches.dips, 0) << "corrector about its switches: worst " << f.atSwitches.worstDb << " dB, "
                                    << f.atSwitches.dippingPercent << " % of frames more than 1 dB down";
    EXPECT_LE(f.voiceSwitches[0], 1) << "harmony voice A";
    EXPECT_LE(f.voiceSwitches[1], 1) << "harmony voice B";
}

INSTANTIATE_TEST_SUITE_P(HighRates, LowLimitHover, testing::Values(96000.0, 192000.0),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)); });

// A note far below the limit, after some silence: the voices cannot know
// the note before the output is due (1023 samples), but fall silent at the
// first analysis that has heard about one and a half of its periods, so the
// unshifted voice sounds for at most one analysis hop (20 ms) and the 10 ms
// fade beyond that, less the delay, wherever the onset falls between
// analyses.
TEST(LowLimitHarmonyStart, ANoteTooLowToShiftFallsSilentAtTheFirstAnalysisThatHearsIt) {
    struct Case {
        double rate;
        double hz;
        NoteWave wave;
    };
    constexpr double kHopSeconds = 0.02;
    constexpr double kFadeSeconds = 0.01;
    constexpr double kPeriodsHeard = 1.5;
    constexpr double kLeadStepSeconds = 0.003;
    for (const Case& c : {Case{96000, 70.0, NoteWave::sine}, Case{96000, 70.0, NoteWave::voiceLike},
                          Case{96000, 85.0, NoteWave::voiceLike}, Case{192000, 150.0, NoteWave::voiceLike}}) {
        const double longestSeconds = kPeriodsHeard / c.hz + kHopSeconds + kFadeSeconds - kLowLimitDelay / c.rate;
        double worstSeconds = 0.0;
        for (int step = 0; step < 7; ++step) {
            const int lead = static_cast<int>(step * kLeadStepSeconds * c.rate);
            std::vector<float> in(static_cast<size_t>(lead), 0.0f);
            const std::vector<float> note = vibratoNote(c.hz, 0.0, c.rate, 0.3, c.wave);
            in.insert(in.end(), note.begin(), note.end());
            const Channels voices = lowLimitHarmony(c.rate, in);
            ASSERT_EQ(voices.size(), 2u);
            const int from = lead + kLowLimitDelay + 1;  // the note reaches the voices' output
            const int to = static_cast<int>(in.size());
            const double inputDb = rmsDb(note);
            for (const std::vector<float>& voice : voices) {
                worstSeconds = std::max(worstSeconds, soundingSeconds(voice, c.rate, from, to, inputDb - 40.0));
            }
        }
        EXPECT_LE(worstSeconds, longestSeconds)
            << c.hz << " Hz " << waveName(c.wave) << " at " << c.rate << ": the voices sound unshifted for "
            << 1000.0 * worstSeconds << " ms";
    }
}

}  // namespace
}  // namespace zantrel::test
