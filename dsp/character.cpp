/*
 * Processes a stereo block for the character kinds with a per-frame phase oscillator, four biquad
 * sections (0 and 1 on the left, 2 and 3 on the right) and a frame counter that limits how often
 * filters are redesigned. processBlockWith picks the kind's wet computation and hands it to run,
 * which mixes each frame's dry and wet through MixOutputStage and steps the phase; the radio voice
 * under FastMath goes to radioVoiceFast, which filters a piece of frames before saturating it four
 * samples at a time.
 */
#include "dsp/character.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "dsp/double_pair.h"
#include "dsp/fast_math.h"
#include "dsp/sample_rate.h"
#include "dsp/math_constants.h"
#include "dsp/mix_output.h"

// Quads stay inside saturate(), everything they pass through inlined.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zantrel {

namespace {

// Rows of the mix and output controls, read for every kind.
constexpr int kMixRow = 4;
constexpr int kOutputRow = 5;

constexpr double kWahLowestHz = 80.0;
constexpr double kWahHighestFraction = 0.4;
constexpr double kWahLowestQuality = 0.3;
// Drive is 1 + 0.08 per percent: 50 % gives a drive of 5.
constexpr double kDrivePerPercent = 0.08;

// Blends a sine toward the square wave of the same sign.
double shaped(double s, double shape) { return (1.0 - shape) * s + (s >= 0.0 ? shape : -shape); }

}  // namespace

void FxCharacter::reset(double rate) {
    sampleRate = clampSampleRate(rate);
    phase = 0.0;
    updateCounter = 0;
    // Only the filter states are cleared; the coefficients stay until the next redesign.
    for (Biquad& s : sections) s.clearState();
}

bool FxCharacter::updateDue(uint32_t mask) {
    // Post-increment: the first call after reset is due, and a mask of 2^k − 1 makes every 2^k-th
    // call due.
    const uint32_t n = updateCounter++;
    return (n & mask) == 0;
}

void FxCharacter::setBandLimit(const BiquadCoefficients& highPass, const BiquadCoefficients& lowPass) {
    sections[0].setCoefficients(highPass);
    sections[1].setCoefficients(lowPass);
    sections[2].setCoefficients(highPass);
    sections[3].setCoefficients(lowPass);
}

template <typename WetOf>
void FxCharacter::run(const StereoBlock& b, const FxControls& c, double phaseStep, WetOf&& wetOf) {
    const MixOutputStage out(c[kMixRow], c[kOutputRow]);
    for (int i = 0; i < b.frames; ++i) {
        const double xL = b.left[i];
        const double xR = b.right[i];
        const Wet wet = wetOf(xL, xR);
        b.outLeft[i] = out.apply(xL, wet.left);
        b.outRight[i] = out.apply(xR, wet.right);
        // The frame's modulation used the phase from before this step.
        phase += phaseStep;
        // One subtraction keeps the phase in [0, 1) while a step stays below one cycle.
        if (phase >= 1.0) phase -= 1.0;
    }
}

namespace {

// The saturation of a piece of a run, four band-limited samples at a time
// (left and right of two frames); each lane is FastMath::tanh's computation.
ZANTREL_AVX_CLONES
void saturate(const double* band, int count, const FxCharacter::Saturation& s, double* wet) {
    using V = DoubleQuad;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const V y = V{band[i], band[i + 1], band[i + 2], band[i + 3]};
        // Dividing by tanh(drive) makes a band sample of 1 come out as clean + colour = 1 whatever
        // the drive.
        const V w = s.clean * y + s.colour * FastMath::tanhLanes<V, BitsQuad>(s.drive * y) / s.norm;
        for (int lane = 0; lane < 4; ++lane) wet[i + lane] = w[lane];
    }
    // The remaining samples take the scalar path with the same formula.
    for (; i < count; ++i) wet[i] = s.clean * band[i] + s.colour * FastMath::tanh(s.drive * band[i]) / s.norm;
}

}  // namespace

template <typename BandLimit>
void FxCharacter::radioVoiceFast(const StereoBlock& b, const FxControls& c, double phaseStep, const Saturation& s,
                                 BandLimit& bandLimit) {
    // First the filters, which carry from frame to frame, then the
    // saturation, which does not.
    constexpr int kPiece = 128;
    // Both buffers hold interleaved left and right samples of up to 128 frames.
    double band[2 * kPiece];
    double wet[2 * kPiece];
    const MixOutputStage out(c[kMixRow], c[kOutputRow]);
    for (int start = 0; start < b.frames; start += kPiece) {
        const int n = std::min(kPiece, b.frames - start);
        for (int i = 0; i < n; ++i) {
            // Called per frame as in the plain path, so the update counter advances alike and
            // redesigns land on the same frames.
            bandLimit(c[1], c[2]);
            band[2 * i] = sections[1].process(sections[0].process(b.left[start + i]));
            band[2 * i + 1] = sections[3].process(sections[2].process(b.right[start + i]));
        }
        saturate(band, 2 * n, s, wet);
        for (int i = 0; i < n; ++i) {
            b.outLeft[start + i] = out.apply(b.left[start + i], wet[2 * i]);
            b.outRight[start + i] = out.apply(b.right[start + i], wet[2 * i + 1]);
            phase += phaseStep;  // 0 for the radio voice, kept for the oscillator's rule
            if (phase >= 1.0) phase -= 1.0;
        }
    }
}

template <typename Math>
void FxCharacter::processBlockWith(const StereoBlock& b, const FxControls& c, FxKind kind) {
    // Frequency over the rate: 5 Hz at 48 kHz steps 1.04e-4 of a cycle per frame; the radio
    // voice's first row is its drive, so its phase stands still.
    const double phaseStep = (kind == FxKind::radioVoice ? 0.0 : c[0]) / sampleRate;
    // The band limit is a design of the controls alone: made at the first
    // frame of the run that redesigns, and set again at every later one.
    bool designed = false;
    BiquadCoefficients highPass;
    BiquadCoefficients lowPass;
    auto bandLimit = [&](double lowCutHz, double highCutHz) {
        if (!updateDue(kBandLimitUpdateMask)) return;
        // Controls are constant over the block, so the design is computed once, at the first due
        // frame, and later due frames reapply it.
        if (!designed) {
            highPass = designHighPass(lowCutHz, sampleRate);
            lowPass = designLowPass(highCutHz, sampleRate);
            designed = true;
        }
        setBandLimit(highPass, lowPass);
    };

    switch (kind) {
        case FxKind::radioVoice: {
            const double drive = 1.0 + kDrivePerPercent * c[0];
            const double colour = c[3] / 100.0;
            const double clean = 1.0 - colour;
            const double norm = Math::tanh(drive);
            if constexpr (std::is_same_v<Math, FastMath>) {
                radioVoiceFast(b, c, phaseStep, Saturation{drive, colour, clean, norm}, bandLimit);
            } else {
                run(b, c, phaseStep, [&](double xL, double xR) {
                    bandLimit(c[1], c[2]);
                    const double yL = sections[1].process(sections[0].process(xL));
                    const double yR = sections[3].process(sections[2].process(xR));
                    return Wet{clean * yL + colour * Math::tanh(drive * yL) / norm,
                               clean * yR + colour * Math::tanh(drive * yR) / norm};
                });
            }
            return;
        }
        case FxKind::robotVox: {
            const double depth = c[1] / 100.0;
            const double steady = 1.0 - depth;
            run(b, c, phaseStep, [&](double xL, double xR) {
                bandLimit(c[2], c[3]);
                const double yL = sections[1].process(sections[0].process(xL));
                const double yR = sections[3].process(sections[2].process(xR));
                // Depth 100 % gives a carrier swinging from −1 to 1; depth 0 gives a constant 1,
                // leaving the band-limited input.
                const double carrier = depth * std::sin(kTwoPi * phase) + steady;
                return Wet{yL * carrier, yR * carrier};
            });
            return;
        }
        case FxKind::autoWah: {
            const double quality = std::max(c[3], kWahLowestQuality);
            const double highestHz = kWahHighestFraction * sampleRate;
            run(b, c, phaseStep, [&](double xL, double xR) {
                if (updateDue(kWahUpdateMask)) {
                    // Sweeps around c[1] by ±c[2]: 800 and 600 give 200 to 1400 Hz before the
                    // clamp to 80 Hz and 0.4 of the rate.
                    double f = c[1] + c[2] * std::sin(kTwoPi * phase);
                    f = f < kWahLowestHz ? kWahLowestHz : std::min(f, highestHz);
                    const BiquadCoefficients bandPass = designBandPass(f, quality, sampleRate);
                    sections[0].setCoefficients(bandPass);
                    sections[2].setCoefficients(bandPass);
                }
                // Only sections 0 and 2 are used; between due frames they keep the last band pass.
                return Wet{sections[0].process(xL), sections[2].process(xR)};
            });
            return;
        }
        case FxKind::tremolo: {
            const double shape = c[2] / 100.0;
            const double halfDepth = 0.5 * (c[1] / 100.0);
            // Offset in cycles: 100 gives 0.5, putting the right channel half a cycle ahead.
            const double offset = c[3] / 200.0;
            run(b, c, phaseStep, [&](double xL, double xR) {
                const double sL = shaped(std::sin(kTwoPi * phase), shape);
                // Without a stereo offset both sines are of the same angle.
                const double sR = offset == 0.0 ? sL : shaped(std::sin(kTwoPi * (phase + offset)), shape);
                // Gain 1 − halfDepth(1 − s) spans 1 − depth to 1: depth 100 % swings from silence
                // at s = −1 to unity at s = 1.
                return Wet{(1.0 - halfDepth * (1.0 - sL)) * xL, (1.0 - halfDepth * (1.0 - sR)) * xR};
            });
            return;
        }
        // Any other kind has wet equal to dry, so only the mix and output stage acts.
        default: run(b, c, phaseStep, [](double xL, double xR) { return Wet{xL, xR}; }); return;
    }
}

// Both maths are instantiated here because the template's body lives in this file.
template void FxCharacter::processBlockWith<PlainMath>(const StereoBlock&, const FxControls&, FxKind);
template void FxCharacter::processBlockWith<FastMath>(const StereoBlock&, const FxControls&, FxKind);

void FxCharacter::processBlock(const StereoBlock& b, const FxControls& c, FxKind kind) {
    processBlockWith<FastMath>(b, c, kind);
}

}  // namespace zantrel
