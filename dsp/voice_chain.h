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

    // One sample through the chain (works before any reset, at 44100 Hz),
    // with the library's logarithm and power of ten: the reference that
    // runs of samples are tested against.
    float process(float x, const Controls& controls);
    // A run of samples; `out` may be `in`. Leaves the run's largest
    // reduction in runPeakReduction. Runs with the fast logarithm and power
    // of ten (see dsp/fast_math.h).
    void processBlock(const float* in, float* out, int frames, const Controls& controls);
    // With PlainMath the bits of one sample at a time, with FastMath within
    // a millionth of them; tests compare the two.
    template <typename Math>
    void processBlockWith(const float* in, float* out, int frames, const Controls& controls);

    double sampleRate = 44100.0;
    double highPassState = 0.0;  // the low part the high-pass removes
    double deEssState = 0.0;     // the part below the 4.8 kHz split
    double presenceState = 0.0;  // the part below the 2.6 kHz split
    double envelope = 0.0;       // compressor detector level, linear
    double gainReduction = 0.0;  // dB of the last sample, >= 0
    double runPeakReduction = 0.0;  // dB, the largest of the last run of samples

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
