// Time constants through the bundles at every rate a host may stream at:
// the tremolo's modulation in Hz and the reverb's decay in seconds are those
// of the controls, whatever the rate.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dsp/fx_kind.h"
#include "tests/plugins/fx_support/fx_bundle.h"
#include "tests/support/signals.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

const double kSpeedTestRates[] = {8000, 11025, 16000, 22050, 48000, 192000, 384000};

std::string speedRateName(const testing::TestParamInfo<double>& info) {
    return std::to_string(static_cast<int>(info.param)) + "Hz";
}

// The same samples on both channels through a fresh instance at `rate`.
Channels renderFxAtRate(FxKind kind, double rate, const std::vector<float>& mono,
                        const std::vector<host::ParamPoint>& changes) {
    FxSession s = openFx(fxBuild(kind), rate, 2, 4096);
    if (!s) return {};
    return render(*s.plugin, {mono, mono}, 4096, changes);
}

host::ParamPoint plainPoint(FxKind kind, ParamID id, double plain) {
    return {id, 0, fxNormalize(fxSpec(kind).controls[id], plain)};
}

// Cycles per second of a periodic wave, from the first to the last of its
// upward crossings of its mean (each placed between samples by the line
// through its neighbours).
double modulationHz(const std::vector<float>& x, double rate) {
    double mean = 0.0;
    for (float v : x) mean += v;
    mean /= static_cast<double>(x.size());
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        const double a = x[i - 1] - mean;
        const double b = x[i] - mean;
        if (a < 0.0 && b >= 0.0) {
            const double at = static_cast<double>(i - 1) + a / (a - b);
            if (first < 0.0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
}

// Reverberation time from the energy decay curve (backward integration):
// three times the time it takes to fall from -5 to -25 dB.
double decaySeconds(const Channels& out, double rate) {
    std::vector<double> remaining(out[0].size() + 1, 0.0);
    for (size_t i = out[0].size(); i-- > 0;) {
        remaining[i] = remaining[i + 1] + double(out[0][i]) * out[0][i] + double(out[1][i]) * out[1][i];
    }
    const double total = remaining[0];
    auto reaches = [&](double db) {
        const double level = total * std::pow(10.0, db / 10.0);
        size_t i = 0;
        while (i < out[0].size() && remaining[i] > level) ++i;
        return static_cast<double>(i) / rate;
    };
    return 3.0 * (reaches(-25.0) - reaches(-5.0));
}

class FxRateSpeeds : public testing::TestWithParam<double> {};

// A steady input at the default 5 Hz: the gain swings five times a second.
TEST_P(FxRateSpeeds, TremoloModulatesAtItsRateInHertz) {
    const double rate = GetParam();
    const int frames = static_cast<int>(2.0 * rate);
    const Channels out = renderFxAtRate(FxKind::tremolo, rate, std::vector<float>(frames, 0.5f), {});
    ASSERT_EQ(out.size(), 2u);
    ASSERT_EQ(out[0].size(), static_cast<size_t>(frames));
    const double hz = modulationHz(out[0], rate);
    RecordProperty("tremoloHz", std::to_string(hz));
    EXPECT_NEAR(hz, 5.0, 0.01) << "at " << rate << " Hz";
}

// A short 500 Hz burst into the fully wet reverb set to 1 s: the tail falls
// 60 dB in about a second at every rate. A low burst, so the damping, whose
// effect grows with the bandwidth above it, plays no part.
TEST_P(FxRateSpeeds, ReverbDecaysInItsTimeInSeconds) {
    const double rate = GetParam();
    const int frames = static_cast<int>(2.5 * rate);
    std::vector<float> burst = sine(500.0, rate, frames, 0.5);
    const int burstFrames = static_cast<int>(0.02 * rate);
    for (int i = 0; i < frames; ++i) {
        burst[i] *= i < burstFrames ? static_cast<float>(0.5 - 0.5 * std::cos(kTwoPi * i / burstFrames)) : 0.0f;
    }
    const FxKind kind = FxKind::reverb;
    const Channels out = renderFxAtRate(kind, rate, burst,
                                        {plainPoint(kind, 0, 0.0), plainPoint(kind, 2, 1.0),
                                         plainPoint(kind, 3, 16000.0), plainPoint(kind, 6, 100.0)});
    ASSERT_EQ(out.size(), 2u);
    ASSERT_EQ(out[0].size(), static_cast<size_t>(frames));
    const double seconds = decaySeconds(out, rate);
    RecordProperty("reverbDecaySeconds", std::to_string(seconds));
    EXPECT_NEAR(seconds, 1.0, 0.1) << "at " << rate << " Hz";
}

INSTANTIATE_TEST_SUITE_P(HostRates, FxRateSpeeds, testing::ValuesIn(kSpeedTestRates), speedRateName);

}  // namespace
}  // namespace zantrel::test
