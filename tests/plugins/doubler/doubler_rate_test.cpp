// The doubler's voice delays through our host at every rate a host may
// stream at: milliseconds of the controls, whatever the rate.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/bundle_session.h"
#include "tests/support/signals.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Milliseconds to the first sound after the impulse at frame 0.
double doublerOnsetMs(const std::vector<float>& x, double rate) {
    size_t i = 0;
    while (i < x.size() && x[i] == 0.0f) ++i;
    return 1000.0 * static_cast<double>(i) / rate;
}

class DoublerRateDelays : public testing::TestWithParam<double> {};

// Voice A at 19 ms fully left, voice B at 60 ms fully right, no drift, the
// tone wide open and all wet: each side first sounds at its voice's delay,
// to within the sample the interpolated read starts on.
TEST_P(DoublerRateDelays, VoicesSoundAtTheirDelaysInMilliseconds) {
    const double rate = GetParam();
    BundleSession s = openSession("ZantrelDoubler", rate, 2, 4096);
    ASSERT_TRUE(s);
    const int frames = static_cast<int>(0.1 * rate);
    const std::vector<float> in = impulse(frames, 0, 0.5f);
    const Channels out = render(*s.plugin, {in, in}, 4096,
                                {{0, 0, 18.0 / 79.0}, {1, 0, 0.0}, {3, 0, 59.0 / 79.0}, {4, 0, 0.0}, {6, 0, 1.0},
                                 {7, 0, 1.0}, {8, 0, 1.0}});
    ASSERT_EQ(out.size(), 2u);
    const double tolerance = 1000.0 / rate + 1e-9;
    const double a = doublerOnsetMs(out[0], rate);
    const double b = doublerOnsetMs(out[1], rate);
    RecordProperty("voiceAms", std::to_string(a));
    EXPECT_NEAR(a, 19.0, tolerance) << "at " << rate << " Hz";
    EXPECT_NEAR(b, 60.0, tolerance) << "at " << rate << " Hz";
}

INSTANTIATE_TEST_SUITE_P(HostRates, DoublerRateDelays,
                         testing::Values(8000.0, 11025.0, 16000.0, 22050.0, 48000.0, 192000.0, 384000.0),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)) + "Hz"; });

}  // namespace
}  // namespace zantrel::test
