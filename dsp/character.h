#pragma once
// One small effect object for the four kinds that colour a voice with
// filters and simple modulation: radio voice (band limit and saturation),
// robot vox (band limit and ring modulation), auto wah (swept band pass) and
// pulse tremolo (shaped volume modulation with a stereo offset).

#include <array>
#include <cstdint>

#include "dsp/biquad.h"
#include "dsp/fx_kind.h"
#include "dsp/stereo_block.h"
#include "dsp/stereo_frame.h"

namespace zantrel {

struct FxCharacter {
    // Filters are redesigned on frames whose counter has these low bits clear.
    static constexpr uint32_t kBandLimitUpdateMask = 63;  // every 64 frames
    static constexpr uint32_t kWahUpdateMask = 31;        // every 32 frames

    double sampleRate = 44100.0;
    double phase = 0.0;  // oscillator phase in cycles, 0 <= phase < 1
    // Frames since reset. Unsigned so it wraps at 2^32, a multiple of both
    // update periods, without breaking the timing.
    uint32_t updateCounter = 0;
    // 0 left first stage, 1 left second stage, 2 right first, 3 right second.
    std::array<Biquad, 4> sections{};

    // Clears phase, counter and filter states; coefficients stay until the
    // first frame redesigns them.
    void reset(double rate);
    StereoFrame process(float left, float right, const FxControls& controls, FxKind kind) {
        return processOneFrame(*this, left, right, controls, kind);
    }
    // Radio voice saturates with the fast tanh (see dsp/fast_math.h).
    void processBlock(const StereoBlock& block, const FxControls& controls, FxKind kind);
    // Math is PlainMath or FastMath; tests compare the two.
    template <typename Math>
    void processBlockWith(const StereoBlock& block, const FxControls& controls, FxKind kind);

private:
    struct Wet {
        double left;
        double right;
    };
    // Advances the counter; true when this frame redesigns the filters.
    bool updateDue(uint32_t mask);
    void setBandLimit(const BiquadCoefficients& highPass, const BiquadCoefficients& lowPass);
    // The frames of a run: `wetOf(xL, xR)` gives each frame's wet pair, then
    // the mix and output stage and the oscillator step.
    template <typename WetOf>
    void run(const StereoBlock& block, const FxControls& controls, double phaseStep, WetOf&& wetOf);
public:
    // The radio voice's wet = clean y + colour tanh(drive y) / norm.
    struct Saturation {
        double drive;
        double colour;
        double clean;
        double norm;
    };

private:
    // The radio voice with FastMath: filters frame by frame, then the
    // saturation several samples at a time.
    template <typename BandLimit>
    void radioVoiceFast(const StereoBlock& block, const FxControls& controls, double phaseStep, const Saturation& s,
                        BandLimit& bandLimit);
};

}  // namespace zantrel
