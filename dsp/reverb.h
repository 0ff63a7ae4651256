#pragma once
// Compact stereo reverberator: a predelay per channel, four damped feedback
// combs in parallel, two all-pass diffusers in series, then mid/side width and
// the dry/wet and output stage.
//
// The delay lines are the only heap storage: `reset` sizes them for the rate
// and reuses their storage when it is large enough, so a reset at an unchanged
// (or lower) rate never allocates and may run on the audio thread. `process`
// never allocates.

#include <array>
#include <cstddef>
#include <vector>

#include "dsp/fx_kind.h"
#include "dsp/stereo_block.h"
#include "dsp/stereo_frame.h"

namespace zantrel {

struct FxReverb {
    struct Tap {
        std::vector<double> line;
        size_t pos = 0;
        double lowpass = 0.0;  // damping state, read by the combs only
    };

    static constexpr int kCombsPerChannel = 4;
    static constexpr int kDiffusersPerChannel = 2;

    double sampleRate = 44100.0;
    std::vector<double> predelayL;
    std::vector<double> predelayR;
    size_t predelayPos[2] = {0, 0};
    std::array<Tap, 2 * kCombsPerChannel> combs;          // 0..3 left, 4..7 right
    std::array<Tap, 2 * kDiffusersPerChannel> diffusers;  // 6 ms and 13 ms left, then right

    void reset(double rate);
    StereoFrame process(float left, float right, const FxControls& controls) {
        return processOneFrame(*this, left, right, controls);
    }
    void processBlock(const StereoBlock& block, const FxControls& controls);

private:
    struct Settings;
    struct OutputStage;
    Settings settingsFor(const FxControls& c) const;
    // Whether the lines of each kind share one size and one write position,
    // as reset leaves them and every frame keeps them.
    bool inStep() const;
    // The frames of a run with the lines in step: left and right as one pair.
    void processInStep(const StereoBlock& block, const Settings& s, const OutputStage& out);
    // One channel's frame, for lines out of step.
    double processChannel(int channel, double x, const Settings& s);
};

}  // namespace zantrel
