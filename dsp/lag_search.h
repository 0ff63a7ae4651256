#pragma once
// The corrector's coarse period search: of the lags lo..hi, the one whose
// normalised autocorrelation R (ring_correlation.h) minus a penalty per lag
// above lo scores highest. Lags are tried upwards and one replaces the best
// only with a strictly higher score, starting from 0, so ties keep the
// shorter lag and a lag needs a positive score.

#include "dsp/ring_correlation.h"

namespace zantrel {

struct LagPeak {
    int lag = -1;       // -1: no lag scored above 0
    double r = 0.0;     // R of `lag`; 0 when there is none
    // R as a float at lag - 1, lag and lag + 1; 0 outside lo..hi.
    float left = 0.0f;
    float centre = 0.0f;
    float right = 0.0f;
};

// Every lag computed exactly, in order.
LagPeak searchEveryLag(const RingStretch& s, int lo, int hi, double penaltyPerLag);

// The same result to the last bit, faster: every lag is first screened by a
// single-precision estimate whose error has a proven bound, and only the lags
// that bound cannot rule out are computed exactly. Falls back to
// searchEveryLag where the estimate cannot be bounded.
LagPeak findLagPeak(const RingStretch& s, int lo, int hi, double penaltyPerLag);

}  // namespace zantrel
