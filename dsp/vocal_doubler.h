#pragma once
// The doubler's whole signal path, one stereo frame at a time: the mid of the
// input goes into one mono delay line of a quarter second, read back by two
// voices whose delays drift under slow sine oscillators. Each voice is
// darkened by a one-pole low-pass and scaled by its level; the two are spread
// by a width control, blended with the dry input and given an output gain.

#include <cstddef>
#include <vector>

namespace zantrel {

// Plain control values, filled by the processor once per block.
struct DoublerControls {
    double delayA = 19.0;  // voice A base delay, ms (1..80)
    double driftA = 1.2;   // voice A drift depth, ms (0..6)
    double levelA = -4.0;  // voice A level, dB (-24..0)
    double delayB = 34.0;
    double driftB = 1.8;
    double levelB = -4.0;
    double tone = 8500.0;  // voice low-pass cut-off, Hz (1000..16000)
    double width = 0.85;   // 0: both voices' average on both sides, 1: A left, B right
    double mix = 0.45;     // wet share 0..1
    double output = 0.0;   // output gain, dB (-18..18)
    bool bypass = false;   // the input passes through; the voices keep running
};

class VocalDoubler {
public:
    // Drift oscillators run at 0.31 Hz (A) and 0.23 Hz (B); these are 2 pi
    // times those rates, the phase steps per second.
    static constexpr double kDriftStepA = 1.9477874452256718;
    static constexpr double kDriftStepB = 1.4451326206513049;
    static constexpr double kInitialPhaseB = 1.7;  // B starts this far ahead of A
    static constexpr double kLineSeconds = 0.25;
    static constexpr size_t kLineSpare = 4;

    VocalDoubler() { prepareForRate(); }

    // Clamps the rate, sizes the line for it (reusing its storage when the
    // length stays) and clears every state. The only place the line is allocated.
    void reset(double rate);

    // One frame. Before the first reset the input passes through untouched.
    void process(float inL, float inR, const DoublerControls& controls, float& outL, float& outR);
    // A run of frames, the same bits as one at a time; the outputs may be
    // the inputs. Leaves the run's largest |voice| in runPeakA/runPeakB.
    // Runs with the fast sine (see dsp/fast_math.h).
    void processBlock(const float* inL, const float* inR, float* outL, float* outR, int frames,
                      const DoublerControls& controls);
    // Math is PlainMath or FastMath; tests compare the two.
    template <typename Math>
    void processBlockWith(const float* inL, const float* inR, float* outL, float* outR, int frames,
                          const DoublerControls& controls);

    // Line length for a rate already clamped: a quarter second plus spare.
    static size_t lineLength(double clampedRate);

    double sampleRate = 44100.0;
    std::vector<float> buffer;  // the mono delay line
    size_t writeIndex = 0;
    double phaseA = 0.0;  // drift oscillator phases, radians in [0, 2 pi)
    double phaseB = 0.0;
    double toneA = 0.0;  // one-pole low-pass states of the two voices
    double toneB = 0.0;
    double peakA = 0.0;  // |voice| of the last frame, after its level
    double peakB = 0.0;
    double runPeakA = 0.0;  // the largest |voice| of the last run of frames
    double runPeakB = 0.0;

private:
    // Coefficients depend on the controls and the rate only. They are
    // recomputed from the same expressions whenever an input to them
    // changes, so they are bit for bit what a per-frame computation gives.
    void updateCoefficients(const DoublerControls& controls);
    // The rate's own steps; forgets the coefficients made for another rate.
    void prepareForRate();

    struct Coefficients {
        double tone, levelA, levelB, output;  // the controls they were made from
        double toneStep, gainA, gainB, outputGain;
        double driftIncrementA, driftIncrementB;
    };
    Coefficients coefficients{};
};

}  // namespace zantrel
