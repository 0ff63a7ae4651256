// The fast sine against the library's over an oscillator's whole range of
// angles (and a little beyond, where the tremolo's right channel goes), with
// the points where a sample is as small as the sine: the quadrant edges and
// the zeros. Its lanes must give the scalar version's bits.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/double_pair.h"
#include "dsp/fast_math.h"

#pragma GCC diagnostic ignored "-Wpsabi"

namespace zantrel::test {
namespace {

std::vector<double> sineAngles() {
    std::vector<double> angles;
    constexpr int kSteps = 400000;
    for (int i = -kSteps; i <= kSteps; ++i) angles.push_back(FastMath::kSineDomain * i / kSteps);
    // Each multiple of pi/2 in the domain and its nearest neighbours.
    for (int k = -6; k <= 6; ++k) {
        const double edge = k * (M_PI / 2.0);
        double below = edge;
        double above = edge;
        for (int n = 0; n < 4; ++n) {
            angles.push_back(below);
            angles.push_back(above);
            below = std::nextafter(below, -1e9);
            above = std::nextafter(above, 1e9);
        }
    }
    for (double tiny : {1e-300, 1e-30, 1e-9, 1e-3}) {
        angles.push_back(tiny);
        angles.push_back(-tiny);
    }
    return angles;
}

TEST(FastSine, StaysWithinTwoUnitsInTheLastPlaceOfTheLibrarySine) {
    double worst = 0.0;
    double worstAt = 0.0;
    for (double x : sineAngles()) {
        const double plain = std::sin(x);
        const double fast = FastMath::sin(x);
        // Units in the last place of the library's value.
        const double ulp = std::nextafter(std::fabs(plain), 1e300) - std::fabs(plain);
        const double units = std::fabs(fast - plain) / ulp;
        if (units > worst) {
            worst = units;
            worstAt = x;
        }
    }
    EXPECT_LE(worst, 2.0) << "at x = " << worstAt;
}

TEST(FastSine, LeavesAnglesOutsideItsDomainToTheLibrary) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    for (double x : {10.5, -40.0, 1e6}) EXPECT_EQ(FastMath::sin(x), std::sin(x)) << x;
    for (double x : {kInfinity, -kInfinity, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_TRUE(std::isnan(FastMath::sin(x))) << x;
    }
}

TEST(FastSine, LanesGiveTheScalarBits) {
    const std::vector<double> angles = sineAngles();
    for (size_t i = 0; i + 4 <= angles.size(); i += 4) {
        DoubleQuad x;
        std::memcpy(&x, angles.data() + i, sizeof x);
        const DoubleQuad s = FastMath::sinLanes(x);
        for (int lane = 0; lane < 4; ++lane) {
            const double scalar = FastMath::sin(angles[i + static_cast<size_t>(lane)]);
            const double fromLane = s[lane];
            ASSERT_EQ(std::memcmp(&fromLane, &scalar, sizeof scalar), 0) << "x = " << angles[i + static_cast<size_t>(lane)];
        }
    }
}

}  // namespace
}  // namespace zantrel::test
