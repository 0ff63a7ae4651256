// Flex tune through the bundle, as a user hears it: a steady voice a little
// off its note is corrected fully without flex tune, only a little with the
// default 15 % (a small correction is weaker), and not at all within the
// window; at every setting the output keeps the input's level.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/plugins/pitch_support/pitch_bundle.h"
#include "tests/support/signals.h"

namespace zantrel::test {
namespace {

struct FlexCase {
    const char* name;
    double flexTune;    // normalised
    double sharpCents;  // sung above A3
    double leastCents;  // the output's range above A3
    double mostCents;
};

class PitchFlexTune : public testing::TestWithParam<FlexCase> {};

TEST_P(PitchFlexTune, SmallCorrectionsAreWeakerAndTheLevelHolds) {
    const FlexCase c = GetParam();
    const double rate = 44100.0;
    const int frames = static_cast<int>(1.5 * rate);
    const double note = hzOfNote(57.0);
    const std::vector<float> in = harmonicTone(note * std::exp2(c.sharpCents / 1200.0), rate, frames);
    const std::vector<float> out = renderPitchMono(rate, in, 256, {{3, 0, c.flexTune}});
    ASSERT_EQ(out.size(), in.size());
    const int from = frames / 2;
    const double hz = estimatePitchHz(out, rate, from, frames, 0.9 * note, 1.1 * note);
    const double cents = centsBetween(hz, note);
    EXPECT_GE(cents, c.leastCents);
    EXPECT_LE(cents, c.mostCents);
    const double change = rmsDb(out, from, frames) - rmsDb(in, from - kPitchDelay, frames - kPitchDelay);
    EXPECT_NEAR(change, 0.0, 0.5) << cents << " cents";
}

INSTANTIATE_TEST_SUITE_P(Settings, PitchFlexTune,
                         testing::Values(FlexCase{"Hard", 0.0, 15.0, -1.0, 1.0},
                                         FlexCase{"DefaultWeakensASmallCorrection", 0.15, 15.0, 6.0, 13.0},
                                         FlexCase{"DefaultLeavesTheWindowAlone", 0.15, 5.0, 4.5, 5.5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zantrel::test
