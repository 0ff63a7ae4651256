// The pitch corrector at the rates a host may stream at: a tone a little
// sharp of its note comes out on the note at every rate it takes, and above
// the rates its shifter can serve it refuses the set-up.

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

std::string pitchRateName(const testing::TestParamInfo<double>& info) {
    return std::to_string(static_cast<int>(info.param)) + "Hz";
}

// The strongest line within half an octave of `noteHz` in the second half of
// a steady tone at `hz`, hard tuned at `rate`; 0 when the bundle fails.
double tunedToneHz(double rate, double hz, double seconds, double noteHz) {
    const int frames = static_cast<int>(seconds * rate);
    const std::vector<float> out = renderPitchMono(rate, harmonicTone(hz, rate, frames), 512, fastestHardTune());
    if (out.size() != static_cast<size_t>(frames)) return 0.0;
    const WindowedStretch stretch(out, rate, frames / 2, frames);
    return stretch.strongestLine(noteHz * std::sqrt(0.5), noteHz * std::sqrt(2.0)).hz;
}

class PitchRateTuning : public testing::TestWithParam<double> {};

// 224 Hz, 31 cents sharp of A3: hard tuned onto 220 Hz.
TEST_P(PitchRateTuning, ASharpToneComesOutOnItsNote) {
    const double rate = GetParam();
    const double hz = tunedToneHz(rate, 224.0, 0.6, 220.0);
    EXPECT_NEAR(centsBetween(hz, 220.0), 0.0, 3.0) << "at " << rate << " Hz: " << hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(HostRates, PitchRateTuning, testing::Values(8000.0, 11025.0, 16000.0, 48000.0, 192000.0),
                         pitchRateName);

// A low voice, 75 Hz (37 cents sharp of D2), is heard and tuned at the low
// rates too: the detector searches down to 70 Hz there as well.
class PitchLowRateVoices : public testing::TestWithParam<double> {};

TEST_P(PitchLowRateVoices, ALowVoiceIsTuned) {
    const double rate = GetParam();
    const double hz = tunedToneHz(rate, 75.0, 0.8, hzOfNote(38));
    EXPECT_NEAR(centsBetween(hz, hzOfNote(38)), 0.0, 3.0) << "at " << rate << " Hz: " << hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(LowRates, PitchLowRateVoices, testing::Values(8000.0, 11025.0, 12600.0, 14000.0, 16000.0),
                         pitchRateName);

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
