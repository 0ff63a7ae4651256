#pragma once
// Normalised autocorrelation of the newest stretch of a ring buffer, the
// measure both pitch analyses of the corrector use: R(lag) = sum a*b /
// sqrt(sum a^2 * sum b^2 + 1e-12), a the `window` newest samples and b the
// samples `lag` older, the sums in double precision.

namespace zantrel {

struct RingStretch {
    const float* ring;
    int size;    // a power of two
    int newest;  // slot of the newest sample
    int window;  // samples correlated
};

// Sum of a^2 over the window.
double windowEnergy(const RingStretch& s);
// R(lag) for the window whose energy windowEnergy gave; lag + window must not
// exceed the ring size.
double normalisedCorrelation(const RingStretch& s, double energy, int lag);

// Where the vertex of the parabola through three neighbouring values lies,
// relative to the middle one: 0.5 (left - right) / (left - 2 centre + right),
// limited to -0.5..0.5, and 0 when the three lie (nearly) on a line.
double parabolicOffset(double left, double centre, double right);

}  // namespace zantrel
