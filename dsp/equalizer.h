#pragma once
// Four-band vocal EQ: high pass, low shelf, bell and air shelf per channel.
// Coefficients are designed once per block by `configure`; `process` only
// runs the sections, so a control change never clears the filter states.

#include <array>

#include "dsp/biquad.h"
#include "dsp/fx_kind.h"
#include "dsp/stereo_block.h"
#include "dsp/stereo_frame.h"

namespace zantrel {

struct FxEqualizer {
    static constexpr int kBandsPerChannel = 4;

    double sampleRate = 44100.0;
    // 0..3 left high pass, low shelf, bell, air shelf; 4..7 the same for the right.
    std::array<Biquad, 2 * kBandsPerChannel> sections{};

    // Keeps the coefficients; the next `configure` redesigns them for the rate.
    void reset(double rate);
    void configure(const FxControls& controls);
    StereoFrame process(float left, float right, const FxControls& controls) {
        return processOneFrame(*this, left, right, controls);
    }
    void processBlock(const StereoBlock& block, const FxControls& controls);
};

}  // namespace zantrel
