// The pitch corrector at the rates a host may stream at: a tone a little
// sharp of A3 comes out on A3 at every rate it takes, and above the rates its
// shifter can serve it refuses the set-up.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/plugins/pitch_support/pitch_bundle.h"
#include "tests/support/signals.h"
#include "tests/support/spectrum.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

class PitchRateTuning : public testing::TestWithParam<double> {};

// 224 Hz, 31 cents sharp of A3: hard tuned onto 220 Hz.
TEST_P(PitchRateTuning, ASharpToneComesOutOnItsNote) {
    const double rate = GetParam();
    const int frames = static_cast<int>(0.6 * rate);
    const std::vector<float> out = renderPitchMono(rate, harmonicTone(224.0, rate, frames), 512, fastestHardTune());
    ASSERT_EQ(out.size(), static_cast<size_t>(frames));
    const WindowedStretch stretch(out, rate, static_cast<int>(0.3 * rate), frames);
    const SpectralLine line = stretch.strongestLine(180.0, 260.0);
    RecordProperty("outputHz", std::to_string(line.hz));
    EXPECT_NEAR(centsBetween(line.hz, 220.0), 0.0, 3.0) << "at " << rate << " Hz: " << line.hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(HostRates, PitchRateTuning, testing::Values(8000.0, 11025.0, 16000.0, 48000.0, 192000.0),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)) + "Hz"; });

// A low voice, 75 Hz (37 cents sharp of D2), is heard and tuned at the low
// rates too: the detector searches down to 70 Hz there as well.
class PitchLowRateVoices : public testing::TestWithParam<double> {};

TEST_P(PitchLowRateVoices, ALowVoiceIsTuned) {
    const double rate = GetParam();
    const int frames = static_cast<int>(0.8 * rate);
    const std::vector<float> out = renderPitchMono(rate, harmonicTone(75.0, rate, frames), 512, fastestHardTune());
    ASSERT_EQ(out.size(), static_cast<size_t>(frames));
    const WindowedStretch stretch(out, rate, static_cast<int>(0.4 * rate), frames);
    const SpectralLine line = stretch.strongestLine(60.0, 90.0);
    EXPECT_NEAR(centsBetween(line.hz, hzOfNote(38)), 0.0, 3.0) << "at " << rate << " Hz: " << line.hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(LowRates, PitchLowRateVoices, testing::Values(8000.0, 11025.0, 12600.0, 14000.0, 16000.0),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)) + "Hz"; });

// Above 192 kHz two periods of most voices would not fit the shifter's span.
TEST(PitchRateTuning, RefusesRatesAboveWhatItsShifterServes) {
    for (double rate : {192000.0 + 1.0, 352800.0, 384000.0}) {
        BundleSession s = createPitch();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->setupProcessing(rate, 512), kResultFalse) << rate;
    }
}

}  // namespace
}  // namespace zantrel::test
