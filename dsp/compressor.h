#pragma once
// Stereo-linked feed-forward compressor: a one-pole high-passed side chain
// (the louder channel drives both), soft knee, makeup gain and parallel mix.

#include "dsp/dynamics_parts.h"
#include "dsp/fx_kind.h"
#include "dsp/stereo_block.h"
#include "dsp/stereo_frame.h"

namespace zantrel {

// lowL/lowR low-pass the side chain, which is what they leave out; envL and
// envR both hold the one linked envelope; gainReduction applies to both channels.
struct FxCompressor : dynamics::DynamicsState {
    // Rows: 0 Threshold dBFS, 1 Ratio, 2 Knee dB, 3 Attack ms, 4 Release ms,
    // 5 Makeup dB, 6 SC filter Hz, 7 Mix %, 8 Output dB.
    StereoFrame process(float left, float right, const FxControls& c) { return processOneFrame(*this, left, right, c); }
    // Runs with the fast logarithm and power of ten (see dsp/fast_math.h).
    void processBlock(const StereoBlock& block, const FxControls& c);
    // Math is PlainMath or FastMath; tests compare the two.
    template <typename Math>
    void processBlockWith(const StereoBlock& block, const FxControls& c);
};

}  // namespace zantrel
