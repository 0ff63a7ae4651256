#include "dsp/formant_balance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/signals.h"

namespace zantrel {
namespace {

constexpr double kRate = 48000.0;

// Runs wet and dry = k * wet through a fresh filter; returns output / wet at the
// largest late sample, where every envelope has settled.
double settledGain(double k, double percent, double wetAmplitude) {
    FormantBalance f;
    f.reset(kRate);
    const std::vector<float> wet = test::noise(static_cast<int>(0.4 * kRate), 7u, wetAmplitude);
    double gain = 0.0;
    double largest = 0.0;
    for (size_t i = 0; i < wet.size(); ++i) {
        const double out = f.process(k * wet[i], wet[i], percent);
        if (i > wet.size() / 2 && std::fabs(wet[i]) > largest) {
            largest = std::fabs(wet[i]);
            gain = out / wet[i];
        }
    }
    return gain;
}

TEST(FormantBalance, GainFollowsTheDryLevelWithinHalfToDouble) {
    for (double k : {0.1, 0.25, 0.5, 0.8, 1.0, 1.5, 2.0, 4.0}) {
        for (double percent : {-50.0, 0.0, 30.0, 100.0, 250.0}) {
            const double amount = std::clamp(percent / 100.0, 0.0, 1.0);
            const double expected = 1.0 + amount * (std::clamp(k, 0.5, 2.0) - 1.0);
            EXPECT_NEAR(settledGain(k, percent, 0.5), expected, 1e-9) << "k " << k << " percent " << percent;
        }
    }
}

TEST(FormantBalance, BandsBelowTheEnvelopeFloorPassUnchanged) {
    // Shifted signal far below the floor: its bands keep gain 1 whatever the dry level.
    EXPECT_NEAR(settledGain(1e4, 100.0, 1e-7), 1.0, 1e-9);
    // Dry below the floor while the shifted signal is loud.
    EXPECT_NEAR(settledGain(1e-6, 100.0, 0.5), 1.0, 1e-9);
}

TEST(FormantBalance, CoefficientsAndReset) {
    FormantBalance f;
    f.reset(44100.0);
    EXPECT_EQ(f.splitCoef[0], std::exp(-1884.9555921538758 / 44100.0));
    EXPECT_EQ(f.splitCoef[4], std::exp(-37699.11184307752 / 44100.0));
    EXPECT_EQ(f.envCoef, std::exp(-1.0 / (0.04 * 44100.0)));
    f.process(0.3, 0.2, 50.0);
    f.reset(44100.0);
    for (int i = 0; i < FormantBalance::kSplits; ++i) EXPECT_EQ(f.dryLow[i] + f.wetLow[i], 0.0);
    for (int i = 0; i < FormantBalance::kBands; ++i) EXPECT_EQ(f.dryEnv[i] + f.wetEnv[i], 0.0);
}

}  // namespace
}  // namespace zantrel
