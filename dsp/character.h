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
    // The radio voice's tanh and the robot vox's and tremolo's sine are the
    // fast ones (see dsp/fast_math.h).
    void processBlock(const StereoBlock& block, const FxControls& controls, FxKind kind);
    // Math is PlainMath or FastMath; tests compare the two.
    template <typename Math>
    void processBlockWith(const StereoBlock& block, const FxControls& controls, FxKind kind);

    struct Piece;  // a piece of a run: filter outputs and oscillator phases

private:
    struct BandLimit;
    // The frames of a piece through the band limit (first and second stage
    // of each channel), redesigned where the counter says.
    void bandLimit(const StereoBlock& block, int start, int frames, BandLimit& design, Piece& piece);
    // The frames of a piece through the wah's band pass, redesigned from the
    // oscillator every 32 frames.
    void wah(const StereoBlock& block, int start, int frames, const FxControls& controls, Piece& piece);
    // Records the oscillator's phase at each frame of a piece and steps it on.
    void tracePhase(double step, int frames, Piece& piece);
};

}  // namespace zantrel
