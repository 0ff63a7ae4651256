#include "dsp/character.h"

#include <algorithm>
#include <cmath>

#include "dsp/sample_rate.h"
#include "dsp/math_constants.h"
#include "dsp/mix_output.h"

namespace zantrel {

namespace {

constexpr int kMixRow = 4;
constexpr int kOutputRow = 5;

constexpr double kWahLowestHz = 80.0;
constexpr double kWahHighestFraction = 0.4;
constexpr double kWahLowestQuality = 0.3;
constexpr double kDrivePerPercent = 0.08;

struct Wet {
    double left;
    double right;
};

// Blends a sine toward the square wave of the same sign.
double shaped(double s, double shape) { return (1.0 - shape) * s + (s >= 0.0 ? shape : -shape); }

}  // namespace

void FxCharacter::reset(double rate) {
    sampleRate = clampSampleRate(rate);
    phase = 0.0;
    updateCounter = 0;
    for (Biquad& s : sections) s.clearState();
}

bool FxCharacter::updateDue(uint32_t mask) {
    const uint32_t n = updateCounter++;
    return (n & mask) == 0;
}

void FxCharacter::setBandLimit(double lowCutHz, double highCutHz) {
    const BiquadCoefficients highPass = designHighPass(lowCutHz, sampleRate);
    const BiquadCoefficients lowPass = designLowPass(highCutHz, sampleRate);
    sections[0].setCoefficients(highPass);
    sections[1].setCoefficients(lowPass);
    sections[2].setCoefficients(highPass);
    sections[3].setCoefficients(lowPass);
}

StereoFrame FxCharacter::process(float left, float right, const FxControls& c, FxKind kind) {
    const double xL = left;
    const double xR = right;
    Wet wet{xL, xR};

    switch (kind) {
        case FxKind::radioVoice: {
            if (updateDue(kBandLimitUpdateMask)) setBandLimit(c[1], c[2]);
            const double yL = sections[1].process(sections[0].process(xL));
            const double yR = sections[3].process(sections[2].process(xR));
            const double drive = 1.0 + kDrivePerPercent * c[0];
            const double colour = c[3] / 100.0;
            const double norm = std::tanh(drive);
            wet.left = (1.0 - colour) * yL + colour * std::tanh(drive * yL) / norm;
            wet.right = (1.0 - colour) * yR + colour * std::tanh(drive * yR) / norm;
            break;
        }
        case FxKind::robotVox: {
            if (updateDue(kBandLimitUpdateMask)) setBandLimit(c[2], c[3]);
            const double yL = sections[1].process(sections[0].process(xL));
            const double yR = sections[3].process(sections[2].process(xR));
            const double depth = c[1] / 100.0;
            const double carrier = depth * std::sin(kTwoPi * phase) + (1.0 - depth);
            wet.left = yL * carrier;
            wet.right = yR * carrier;
            break;
        }
        case FxKind::autoWah: {
            if (updateDue(kWahUpdateMask)) {
                double f = c[1] + c[2] * std::sin(kTwoPi * phase);
                f = f < kWahLowestHz ? kWahLowestHz : std::min(f, kWahHighestFraction * sampleRate);
                const BiquadCoefficients bandPass =
                    designBandPass(f, std::max(c[3], kWahLowestQuality), sampleRate);
                sections[0].setCoefficients(bandPass);
                sections[2].setCoefficients(bandPass);
            }
            wet.left = sections[0].process(xL);
            wet.right = sections[2].process(xR);
            break;
        }
        case FxKind::tremolo: {
            const double shape = c[2] / 100.0;
            const double depth = c[1] / 100.0;
            const double sL = shaped(std::sin(kTwoPi * phase), shape);
            const double sR = shaped(std::sin(kTwoPi * (phase + c[3] / 200.0)), shape);
            wet.left = (1.0 - 0.5 * depth * (1.0 - sL)) * xL;
            wet.right = (1.0 - 0.5 * depth * (1.0 - sR)) * xR;
            break;
        }
        default: break;
    }

    const MixOutputStage out(c[kMixRow], c[kOutputRow]);
    const StereoFrame frame{out.apply(xL, wet.left), out.apply(xR, wet.right)};

    phase += (kind == FxKind::radioVoice ? 0.0 : c[0]) / sampleRate;
    if (phase >= 1.0) phase -= 1.0;
    return frame;
}

}  // namespace zantrel
