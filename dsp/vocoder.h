#pragma once
// Twelve-band channel vocoder: the voice's band levels, gated by its level,
// shape a sawtooth-plus-noise carrier; a second, slightly noisier carrier
// gives the stereo width.

#include <array>
#include <cstdint>

#include "dsp/fx_kind.h"
#include "dsp/stereo_block.h"
#include "dsp/stereo_frame.h"

namespace zantrel {

struct FxVocoder {
    static constexpr int kBands = 12;
    static constexpr uint32_t kNoiseSeed = 0x12345678u;

    double sampleRate = 44100.0;
    double phase = 0.0;  // sawtooth phase, 0 <= phase < 1
    uint32_t noiseState = kNoiseSeed;
    // Step coefficients of each band's two edge low-passes (state += coef * (in - state)).
    std::array<double, kBands> lowCoef{};
    std::array<double, kBands> highCoef{};
    std::array<double, kBands> modLow{};
    std::array<double, kBands> modHigh{};
    std::array<double, kBands> bandEnv{};
    std::array<double, kBands> meter{};  // band levels for display, 0..1, lowest band first
    std::array<double, kBands> carLow{};
    std::array<double, kBands> car2Low{};
    std::array<double, kBands> carHigh{};
    std::array<double, kBands> car2High{};

    // Sets the band edges for the rate and clears every state; the noise
    // sequence starts again from its seed.
    void reset(double rate);
    StereoFrame process(float left, float right, const FxControls& controls) {
        return processOneFrame(*this, left, right, controls);
    }
    void processBlock(const StereoBlock& block, const FxControls& controls);

    // Advances the xorshift generator one step and returns its value in -1..1.
    double nextNoise();

    struct Frames;  // one piece of a run as the bands hear it

private:
    struct Bands;
};

}  // namespace zantrel
