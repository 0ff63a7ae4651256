#pragma once
// Two Biquad sections run side by side, one per channel, for the length of a
// run of frames: each lane computes exactly what Biquad::process computes.

#include "dsp/biquad.h"
#include "dsp/double_pair.h"

namespace zantrel {

struct BiquadPair {
    DoublePair b0, b1, b2, a1, a2, z1, z2;

    BiquadPair(const Biquad& l, const Biquad& r)
        : b0{l.b0, r.b0}, b1{l.b1, r.b1}, b2{l.b2, r.b2}, a1{l.a1, r.a1}, a2{l.a2, r.a2}, z1{l.z1, r.z1},
          z2{l.z2, r.z2} {}

    DoublePair process(DoublePair x) {
        const DoublePair y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    // Hands the states back to the two sections.
    void storeStates(Biquad& l, Biquad& r) const {
        l.z1 = z1[0];
        l.z2 = z2[0];
        r.z1 = z1[1];
        r.z2 = z2[1];
    }
};

}  // namespace zantrel
