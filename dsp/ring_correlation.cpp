#include "dsp/ring_correlation.h"

#include <algorithm>
#include <cmath>

#include "dsp/double_pair.h"

namespace zantrel {

namespace {
constexpr double kEnergyFloor = 1e-12;
constexpr double kFlatCurvature = 0.000001;

struct Sums {
    double cross = 0.0;   // sum a*b
    double energy = 0.0;  // sum b^2
};

// Four partial sums per total, side by side as vector lanes, keep the loop
// free of one long dependency chain; the order of the additions is all that
// differs from a plain sum.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"  // the quads never cross a call
ZANTREL_AVX_CLONES
void accumulate(const float* a, const float* b, int n, Sums& sums) {
    using Quad = DoubleQuad;
    Quad cross = {};
    Quad energy = {};
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const Quad ai = {a[i], a[i + 1], a[i + 2], a[i + 3]};
        const Quad bi = {b[i], b[i + 1], b[i + 2], b[i + 3]};
        cross += ai * bi;
        energy += bi * bi;
    }
    for (; i < n; ++i) {
        const double bi = b[i];
        cross[0] += static_cast<double>(a[i]) * bi;
        energy[0] += bi * bi;
    }
    sums.cross += (cross[0] + cross[1]) + (cross[2] + cross[3]);
    sums.energy += (energy[0] + energy[1]) + (energy[2] + energy[3]);
}
#pragma GCC diagnostic pop

// Walks the window oldest first in runs where neither a nor b crosses the
// end of the ring.
Sums ringSums(const RingStretch& s, int lag) {
    const int mask = s.size - 1;
    int a = (s.newest - s.window + 1) & mask;
    int b = (a - lag) & mask;
    Sums sums;
    for (int left = s.window; left > 0;) {
        const int n = std::min({left, s.size - a, s.size - b});
        accumulate(s.ring + a, s.ring + b, n, sums);
        a = (a + n) & mask;
        b = (b + n) & mask;
        left -= n;
    }
    return sums;
}
}  // namespace

double windowEnergy(const RingStretch& s) { return ringSums(s, 0).energy; }

double normalisedCorrelation(const RingStretch& s, double energy, int lag) {
    const Sums sums = ringSums(s, lag);
    return sums.cross / std::sqrt(energy * sums.energy + kEnergyFloor);
}

double parabolicOffset(double left, double centre, double right) {
    const double d = left - 2.0 * centre + right;
    return std::fabs(d) > kFlatCurvature ? std::clamp(0.5 * (left - right) / d, -0.5, 0.5) : 0.0;
}

}  // namespace zantrel
