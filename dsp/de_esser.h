#pragma once
// Split-band de-esser: a one-pole split at "Frequency" and, per channel, a
// compressor acting on the high band alone, its cut limited to "Max cut".

#include "dsp/dynamics_parts.h"
#include "dsp/fx_kind.h"
#include "dsp/stereo_block.h"
#include "dsp/stereo_frame.h"

namespace zantrel {

// lowL/lowR hold the low band of each channel's split, envL/envR the high
// bands' envelopes; gainReduction is the larger channel's cut.
struct FxDeEsser : dynamics::DynamicsState {
    // Rows: 0 Frequency Hz, 1 Threshold dBFS, 2 Ratio, 3 Max cut dB, 4 Attack ms,
    // 5 Release ms, 6 Listen, 7 Mix %, 8 Output dB.
    StereoFrame process(float left, float right, const FxControls& c) { return processOneFrame(*this, left, right, c); }
    // Runs with the fast logarithm and power of ten (see dsp/fast_math.h).
    void processBlock(const StereoBlock& block, const FxControls& c);
    // Math is PlainMath or FastMath; tests compare the two.
    template <typename Math>
    void processBlockWith(const StereoBlock& block, const FxControls& c);
};

}  // namespace zantrel
