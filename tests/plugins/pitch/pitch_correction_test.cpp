// Correction through the bundle, as a host hears it: a steady tone off its
// note comes out on the note the settings ask for, measured in cents by the
// tests' own pitch estimator, at 44.1, 48 and 96 kHz, mono and stereo.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "tests/plugins/pitch_support/pitch_bundle.h"
#include "tests/support/signals.h"

namespace zantrel::test {
namespace {

using host::ParamPoint;

constexpr double kSeconds = 1.0;
// Measured once the first analyses have set the ratio: 0.55 s to 0.9 s.
constexpr double kMeasureFrom = 0.55;
constexpr double kMeasureTo = 0.9;

// Hard tuning (flex tune 0) at the fastest retune speed, so the output sits on
// the chosen note; every case adds its own settings.
const std::vector<ParamPoint> kHardTune = {{3, 0, 0.0}, {2, 0, 0.0}};

struct CorrectionCase {
    const char* name;
    std::vector<ParamPoint> settings;
    double sungNote;      // fractional MIDI note of the input tone
    double expectedNote;  // where the output must land
    double referenceHz = 440.0;
};

const double kMajor = 0.5;
const double kMinor = 1.0;
constexpr uint32_t kKey = 0, kScale = 1, kTranspose = 4, kVocalRange = 12, kReference = 14;
constexpr uint32_t targetId(int pitchClass) { return 15 + static_cast<uint32_t>(pitchClass); }

// Tones between 300 and 750 Hz, where the detector is at home. Telling a
// scale, a target or a range at work takes a tone nearer to a note that is not
// allowed, so those cases shift by 55 cents.
const CorrectionCase kCases[] = {
    {"ChromaticThirtyCentsFlat", {}, 68.7, 69},
    {"ChromaticThirtyCentsSharp", {}, 76.3, 76},
    // A#4 + 45 cents in A minor: B is allowed and nearer than A.
    {"KeyAndScaleTakeTheNearestAllowedNote", {{kKey, 0, keyValue(9)}, {kScale, 0, kMinor}}, 70.45, 71},
    // D#5 - 45 cents with D# excluded: D5 (0.55 away) beats E5 (1.45 away).
    {"ExcludedTargetIsSkipped", {{targetId(3), 0, 0.0}}, 74.55, 74},
    // C#5 is outside C major; always allowed, it is the nearest note.
    {"SnappedTargetJoinsTheScale", {{kScale, 0, kMajor}, {targetId(1), 0, 1.0}}, 72.7, 73},
    {"TargetOnScaleFollowsTheScale", {{kScale, 0, kMajor}, {targetId(1), 0, 0.5}}, 72.45, 72},
    // A#4 is the nearest note, but a baritone ends at A4.
    {"VocalRangeBoundsTheNote", {{kVocalRange, 0, 0.5}}, 69.55, 69},
    {"TransposeUp", {{kTranspose, 0, transposeValue(3)}}, 72.7, 76},
    {"TransposeDown", {{kTranspose, 0, transposeValue(-5)}}, 76.3, 71},
    // Notes of A4 = 445 Hz: the tone is 30 cents flat of that A.
    {"ReferenceTuningMovesTheNotes", {{kReference, 0, referenceValue(445.0)}}, 68.7, 69, 445.0},
};

void PrintTo(const CorrectionCase& c, std::ostream* os) { *os << c.name; }

class PitchCorrection : public testing::TestWithParam<std::tuple<CorrectionCase, double, int32_t>> {};

TEST_P(PitchCorrection, LandsOnTheNoteTheSettingsAskFor) {
    const auto& [c, rate, channels] = GetParam();
    const int frames = static_cast<int>(kSeconds * rate);
    BundleSession s = openPitch(rate, channels, 4096);
    ASSERT_TRUE(s);
    std::vector<ParamPoint> settings = kHardTune;
    settings.insert(settings.end(), c.settings.begin(), c.settings.end());
    const double sungHz = hzOfNote(c.sungNote, c.referenceHz);
    // In stereo the right channel sings the same tone 6 dB softer.
    const std::vector<float> left = harmonicTone(sungHz, rate, frames);
    const std::vector<float> right = harmonicTone(sungHz, rate, frames, 0.2);
    const Channels out = render(*s.plugin, channels == 2 ? Channels{left, right} : Channels{left}, 512, settings);
    ASSERT_EQ(out.size(), static_cast<size_t>(channels));

    const int from = static_cast<int>(kMeasureFrom * rate);
    const int to = static_cast<int>(kMeasureTo * rate);
    const double expected = hzOfNote(c.expectedNote, c.referenceHz);
    for (int32_t ch = 0; ch < channels; ++ch) {
        const double hz = estimatePitchHz(out[static_cast<size_t>(ch)], rate, from, to, 0.7 * expected,
                                          1.4 * expected);
        EXPECT_NEAR(centsBetween(hz, expected), 0.0, kInTuneCents)
            << "channel " << ch << ": measured " << hz << " Hz, expected " << expected << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PitchCorrection,
                         testing::Combine(testing::ValuesIn(kCases), testing::Values(44100.0, 48000.0, 96000.0),
                                          testing::Values(1, 2)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    rateName(std::get<1>(info.param)) +
                                    (std::get<2>(info.param) == 1 ? "_mono" : "_stereo");
                         });

// Each channel has its own corrector: a right channel a fifth below the left
// lands on its own note.
TEST(PitchCorrectionChannels, AreCorrectedEachOnItsOwn) {
    constexpr double rate = 48000.0;
    const int frames = static_cast<int>(kSeconds * rate);
    BundleSession s = openPitch(rate, 2, 4096);
    ASSERT_TRUE(s);
    const Channels in = {harmonicTone(hzOfNote(68.7), rate, frames), harmonicTone(hzOfNote(62.3), rate, frames)};
    const Channels out = render(*s.plugin, in, 512, kHardTune);
    ASSERT_EQ(out.size(), 2u);
    const int from = static_cast<int>(kMeasureFrom * rate);
    const int to = static_cast<int>(kMeasureTo * rate);
    for (const auto& [channel, note] : {std::pair{0, 69}, std::pair{1, 62}}) {
        const double expected = hzOfNote(note);
        const double hz = estimatePitchHz(out[static_cast<size_t>(channel)], rate, from, to, 0.7 * expected,
                                          1.4 * expected);
        EXPECT_NEAR(centsBetween(hz, expected), 0.0, kInTuneCents) << "channel " << channel << ": measured " << hz;
    }
}

// Bypassed, or with Mix at 0, the output is the input 1023 samples later, bit
// for bit, while the correctors go on analysing a tone they would correct.
class PitchDryPath : public testing::TestWithParam<std::tuple<double, int32_t>> {};

TEST_P(PitchDryPath, IsTheInputDelayedBy1023Samples) {
    const auto& [rate, channels] = GetParam();
    const int frames = static_cast<int>(0.5 * rate);
    const Channels in = {harmonicTone(hzOfNote(68.7), rate, frames), noise(frames, 11, 0.3)};
    const Channels input = channels == 2 ? in : Channels{in[0]};
    Channels expected = input;
    for (auto& ch : expected) {
        ch.insert(ch.begin(), kPitchDelay, 0.0f);
        ch.resize(static_cast<size_t>(frames));
    }
    const struct {
        const char* name;
        std::vector<ParamPoint> settings;
    } dryWays[] = {{"bypass", {{6, 0, 1.0}}}, {"mix 0", {{5, 0, 0.0}}}, {"bypass at one half", {{6, 0, 0.5}}}};
    for (const auto& way : dryWays) {
        BundleSession s = openPitch(rate, channels, 4096);
        ASSERT_TRUE(s);
        std::vector<ParamPoint> settings = kHardTune;
        settings.insert(settings.end(), way.settings.begin(), way.settings.end());
        const Channels out = render(*s.plugin, input, 333, settings);
        EXPECT_EQ(firstDifference(out, expected), -1) << way.name;
    }
}

INSTANTIATE_TEST_SUITE_P(RatesAndLayouts, PitchDryPath,
                         testing::Combine(testing::Values(44100.0, 48000.0, 96000.0), testing::Values(1, 2)),
                         [](const auto& info) {
                             return rateName(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == 1 ? "_mono" : "_stereo");
                         });

}  // namespace
}  // namespace zantrel::test
