#include "dsp/ring_correlation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/signals.h"

namespace zantrel {
namespace {

// The measure as written down: newest sample first, one running sum each.
double plainCorrelation(const std::vector<float>& ring, int newest, int window, int lag) {
    const int mask = static_cast<int>(ring.size()) - 1;
    double cross = 0.0, energyA = 0.0, energyB = 0.0;
    for (int i = 0; i < window; ++i) {
        const double a = ring[static_cast<size_t>((newest - i) & mask)];
        const double b = ring[static_cast<size_t>((newest - i - lag) & mask)];
        cross += a * b;
        energyA += a * a;
        energyB += b * b;
    }
    return cross / std::sqrt(energyA * energyB + 1e-12);
}

// The faster summation only reorders additions: it stays within 1e-6 of the
// plain sums (relative to the larger), wherever the window lies in the ring.
TEST(RingCorrelation, AgreesWithThePlainSums) {
    struct Case {
        int size, newest, window;
    };
    std::vector<float> noise = test::noise(16384, 7u, 0.5);
    const std::vector<float> tone = test::sine(227.0, 44100.0, 16384, 0.4);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = 0.2f * noise[i] + tone[i];
    for (const Case& k : {Case{1024, 1023, 512}, Case{1024, 100, 512}, Case{1024, 700, 511},
                          Case{16384, 5, 2048}, Case{16384, 12000, 8704}, Case{16384, 16383, 1021}}) {
        const std::vector<float> ring(noise.begin(), noise.begin() + k.size);
        const RingStretch s{ring.data(), k.size, k.newest, k.window};
        const double energy = windowEnergy(s);
        for (int lag : {0, 1, 2, 3, 12, 97, 194, 500}) {
            if (lag + k.window > k.size) continue;
            const double plain = plainCorrelation(ring, k.newest, k.window, lag);
            const double fast = normalisedCorrelation(s, energy, lag);
            EXPECT_LE(std::fabs(fast - plain), 1e-6 * std::max(std::fabs(plain), 1e-3))
                << "ring " << k.size << ", newest " << k.newest << ", window " << k.window << ", lag " << lag;
        }
    }
    // Silence reads 0, not NaN.
    const std::vector<float> silent(1024, 0.0f);
    const RingStretch quiet{silent.data(), 1024, 40, 512};
    EXPECT_EQ(normalisedCorrelation(quiet, windowEnergy(quiet), 30), 0.0);
}

TEST(RingCorrelation, ParabolicOffsetFindsTheVertex) {
    struct Case {
        double left, centre, right;
        double offset;
    };
    auto parabola = [](double vertex, double x) { return 1.0 - 0.1 * (x - vertex) * (x - vertex); };
    for (const Case& k : {Case{parabola(0.3, -1), parabola(0.3, 0), parabola(0.3, 1), 0.3},
                          Case{parabola(-0.45, -1), parabola(-0.45, 0), parabola(-0.45, 1), -0.45},
                          Case{0.9, 0.9, 0.9, 0.0},            // flat: no vertex
                          Case{0.5, 0.5000001, 0.5, 0.0},      // curvature within the flat limit
                          Case{0.2, 0.9, 0.95, 0.5},           // rising on: limited to half a step
                          Case{0.95, 0.9, 0.2, -0.5}}) {
        EXPECT_NEAR(parabolicOffset(k.left, k.centre, k.right), k.offset, 1e-12)
            << k.left << " " << k.centre << " " << k.right;
    }
}

}  // namespace
}  // namespace zantrel
