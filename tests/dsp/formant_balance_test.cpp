#include "dsp/formant_balance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "tests/support/sample_rate.h"
#include "tests/support/signals.h"

namespace zantrel {
namespace {

using test::kRate;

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

// The filter as written down, one scalar state at a time.
struct PlainBalance {
    double coef[5], dryLow[5] = {}, wetLow[5] = {}, dryEnv[6] = {}, wetEnv[6] = {}, envCoef;

    explicit PlainBalance(double rate) : envCoef(std::exp(-1.0 / (0.04 * rate))) {
        const double exponents[5] = {-1884.9555921538758, -4398.22971502571, -9424.77796076938,
                                     -18849.55592153876, -37699.11184307752};
        for (int i = 0; i < 5; ++i) coef[i] = std::exp(exponents[i] / rate);
    }
    double process(double dry, double wet, double percent) {
        double dryBand[6], wetBand[6];
        for (int i = 0; i < 5; ++i) {
            dryLow[i] = coef[i] * dryLow[i] + (1.0 - coef[i]) * dry;
            wetLow[i] = coef[i] * wetLow[i] + (1.0 - coef[i]) * wet;
        }
        dryBand[0] = dryLow[0];
        wetBand[0] = wetLow[0];
        for (int i = 1; i < 5; ++i) {
            dryBand[i] = dryLow[i] - dryLow[i - 1];
            wetBand[i] = wetLow[i] - wetLow[i - 1];
        }
        dryBand[5] = dry - dryLow[4];
        wetBand[5] = wet - wetLow[4];
        const double amount = percent > 0.0 ? std::min(percent / 100.0, 1.0) : 0.0;
        double out = 0.0;
        for (int b = 0; b < 6; ++b) {
            dryEnv[b] = envCoef * dryEnv[b] + (1.0 - envCoef) * std::fabs(dryBand[b]);
            wetEnv[b] = envCoef * wetEnv[b] + (1.0 - envCoef) * std::fabs(wetBand[b]);
            double correction = 0.0;
            if (dryEnv[b] >= 0.00001 && wetEnv[b] >= 0.00001) {
                correction = std::clamp(dryEnv[b] / wetEnv[b], 0.5, 2.0) - 1.0;
            }
            out += wetBand[b] * (1.0 + amount * correction);
        }
        return out;
    }
};

// Running the dry and shifted filters as vector lanes changes no bit: a
// second of two unrelated noises, loud, quiet and silent stretches, with the
// amount moving through every case of its rule.
TEST(FormantBalance, EveryBitAsTheScalarFilter) {
    const int frames = static_cast<int>(kRate);
    const std::vector<float> dry = test::noise(frames, 3u, 0.6);
    const std::vector<float> wet = test::noise(frames, 4u, 0.3);
    const double percents[] = {0.0, 70.0, 100.0, 250.0, -20.0, 33.3, std::nan(""), 50.0};
    FormantBalance f;
    f.reset(kRate);
    PlainBalance plain(kRate);
    for (int i = 0; i < frames; ++i) {
        const double level = (i / 4000) % 3 == 0 ? 1.0 : ((i / 4000) % 3 == 1 ? 1e-6 : 0.0);
        const double d = dry[static_cast<size_t>(i)] * level;
        const double w = wet[static_cast<size_t>(i)] * (i % 7000 < 3500 ? 1.0 : 1e-7);
        const double percent = percents[(i / 2500) % std::size(percents)];
        const double expected = plain.process(d, w, percent);
        const double got = f.process(d, w, percent);
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << "sample " << i << ": " << got << " vs " << expected;
    }
}

// Two balances run as twins (one dry filter for both) and one balance run a
// stretch at a time give every bit the scalar filter gives, over runs of
// every length, with the shifted signals loud, quiet and silent apart and the
// amount moving through every case of its rule.
TEST(FormantBalance, RunsAndTwinsEveryBitAsTheScalarFilter) {
    const int frames = static_cast<int>(kRate);
    const std::vector<float> dry = test::noise(frames, 5u, 0.6);
    const std::vector<float> wetA = test::noise(frames, 6u, 0.3);
    const std::vector<float> wetB = test::noise(frames, 7u, 0.9);
    const double percents[] = {70.0, 0.0, 100.0, 250.0, -20.0, 33.3, std::nan(""), 50.0};
    FormantBalance twinA, twinB, single;
    twinA.reset(kRate);
    twinB.reset(kRate);
    single.reset(kRate);
    PlainBalance plainA(kRate), plainB(kRate);
    std::vector<double> d, a, b, outA, outB, outSingle;
    for (int start = 0, run = 1; start < frames; start += run, run = run % 97 + 1) {
        const int n = std::min(run, frames - start);
        const double percent = percents[(start / 2500) % std::size(percents)];
        d.assign(static_cast<size_t>(n), 0.0);
        a = b = outA = outB = outSingle = d;
        for (int k = 0; k < n; ++k) {
            const int i = start + k;
            const double level = (i / 4000) % 3 == 0 ? 1.0 : ((i / 4000) % 3 == 1 ? 1e-6 : 0.0);
            d[k] = dry[static_cast<size_t>(i)] * level;
            a[k] = wetA[static_cast<size_t>(i)] * (i % 7000 < 3500 ? 1.0 : 1e-7);
            b[k] = wetB[static_cast<size_t>(i)] * (i % 5000 < 1000 ? 0.0 : 1.0);
        }
        FormantBalance::processTwins(twinA, twinB, d.data(), a.data(), b.data(), outA.data(), outB.data(), n,
                                     percent);
        single.processRun(d.data(), b.data(), outSingle.data(), n, percent);
        for (int k = 0; k < n; ++k) {
            const double expectedA = plainA.process(d[k], a[k], percent);
            const double expectedB = plainB.process(d[k], b[k], percent);
            ASSERT_EQ(std::memcmp(&outA[k], &expectedA, sizeof expectedA), 0) << "sample " << start + k;
            ASSERT_EQ(std::memcmp(&outB[k], &expectedB, sizeof expectedB), 0) << "sample " << start + k;
            ASSERT_EQ(std::memcmp(&outSingle[k], &expectedB, sizeof expectedB), 0) << "sample " << start + k;
        }
    }
}

TEST(FormantBalance, CoefficientsAndReset) {
    FormantBalance f;
    f.reset(44100.0);
    EXPECT_EQ(f.splitCoef[0], std::exp(-1884.9555921538758 / 44100.0));
    EXPECT_EQ(f.splitCoef[4], std::exp(-37699.11184307752 / 44100.0));
    EXPECT_EQ(f.envCoef, std::exp(-1.0 / (0.04 * 44100.0)));
    f.process(0.3, 0.2, 50.0);
    f.reset(44100.0);
    for (int i = 0; i < FormantBalance::kSplits; ++i) EXPECT_EQ(f.low[i].dry + f.low[i].wet, 0.0);
    for (int i = 0; i < FormantBalance::kBands; ++i) EXPECT_EQ(f.env[i].dry + f.env[i].wet, 0.0);
}

}  // namespace
}  // namespace zantrel
