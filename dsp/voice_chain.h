#pragma once
// One channel of the voice chain's channel strip, a sample at a time: input
// clamp, one-pole high-pass, de-esser, presence shelf, peak compressor with a
// hard knee, output gain and dry/wet mix (stages in dsp/voice_chain_parts.h).

namespace zantrel {

// Plain control values, filled by the processor once per block.
struct Controls {
    double highPass = 80.0;    // high-pass cut-off, Hz (20..320)
    double deEss = 0.35;       // de-esser amount 0..1
    double threshold = -18.0;  // compressor threshold, dB (-60..0)
    double ratio = 3.0;        // 1..12
    double attack = 10.0;      // detector attack, ms (0.1..100.1)
    double release = 100.0;    // detector release, ms (10..510)
    double presence = 0.0;     // presence shelf gain, dB (-12..12)
    double output = 0.0;       // wet output gain, dB (-24..24)
    double mix = 1.0;          // wet share 0..1
    bool bypass = false;       // the input passes through; every state is frozen
};

class VoiceChain {
public:
    VoiceChain() { prepareForRate(); }

    // Clamps the rate and clears every state.
    void reset(double rate);

    // One sample through the chain (works before any reset, at 44100 Hz).
    float process(float x, const Controls& controls);

    double sampleRate = 44100.0;
    double highPassState = 0.0;  // the low part the high-pass removes
    double deEssState = 0.0;     // the part below the 4.8 kHz split
    double presenceState = 0.0;  // the part below the 2.6 kHz split
    double envelope = 0.0;       // compressor detector level, linear
    double gainReduction = 0.0;  // dB of the last sample, >= 0

private:
    // Coefficients are recomputed from the same expressions whenever an
    // input to them changes, so they are bit for bit what a per-sample
    // computation gives.
    void updateCoefficients(const Controls& controls);
    // The rate's own split steps; forgets the coefficients made for another rate.
    void prepareForRate();

    struct Coefficients {
        double highPass, attack, release, presence;  // the controls they were made from
        double highPassStep, attackStep, releaseStep, presenceGain;
        double deEssStep, presenceStep;
    };
    Coefficients coefficients{};
};

}  // namespace zantrel
