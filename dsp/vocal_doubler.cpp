#include "dsp/vocal_doubler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dsp/dynamics_parts.h"
#include "dsp/math_constants.h"
#include "dsp/sample_guard.h"
#include "dsp/sample_rate.h"

namespace zantrel {

namespace {

constexpr double kLowestToneHz = 1000.0;
constexpr double kHighestToneHz = 16000.0;

// NaN would stay in the line and the voice filters until the next reset, so
// it enters as silence; anything else is held to +-8.
double inputSample(float x) {
    const double v = std::isnan(x) ? 0.0 : static_cast<double>(x);
    return std::clamp(v, -kSampleLimit, kSampleLimit);
}

float outputSample(double v) { return static_cast<float>(std::clamp(v, -kSampleLimit, kSampleLimit)); }

}  // namespace

size_t VocalDoubler::lineLength(double clampedRate) {
    return static_cast<size_t>(kLineSeconds * clampedRate) + kLineSpare;
}

void VocalDoubler::reset(double rate) {
    sampleRate = clampSampleRate(rate);
    buffer.assign(lineLength(sampleRate), 0.0f);
    writeIndex = 0;
    phaseA = 0.0;
    phaseB = kInitialPhaseB;
    toneA = toneB = 0.0;
    peakA = peakB = 0.0;
    prepareForRate();
}

void VocalDoubler::prepareForRate() {
    constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();
    coefficients.tone = coefficients.levelA = coefficients.levelB = coefficients.output = kUnset;
    coefficients.driftIncrementA = kDriftStepA / sampleRate;
    coefficients.driftIncrementB = kDriftStepB / sampleRate;
}

void VocalDoubler::updateCoefficients(const DoublerControls& c) {
    using dynamics::dbToGain;
    Coefficients& k = coefficients;
    // A NaN control never equals its key, so it is recomputed every frame.
    if (c.tone != k.tone) {
        k.tone = c.tone;
        k.toneStep = dynamics::onePoleStepForCutoff(std::clamp(c.tone, kLowestToneHz, kHighestToneHz), sampleRate);
    }
    if (c.levelA != k.levelA) k.gainA = dbToGain(k.levelA = c.levelA);
    if (c.levelB != k.levelB) k.gainB = dbToGain(k.levelB = c.levelB);
    if (c.output != k.output) k.outputGain = dbToGain(k.output = c.output);
}

double VocalDoubler::readTap(double delayMs) const {
    const size_t length = buffer.size();
    const double lastDelay = static_cast<double>(length - 2);
    double s = delayMs * sampleRate / 1000.0;
    if (!(s >= 1.0)) {
        s = 1.0;
    } else if (s > lastDelay) {
        s = lastDelay;
    }
    double p = static_cast<double>(writeIndex) - s;
    if (p < 0.0) {
        p += static_cast<double>(length);
        // A position a hair below 0 can round up to exactly the length when
        // wrapped; that is position 0 of the next lap, read with fraction 0.
        if (p >= static_cast<double>(length)) p -= static_cast<double>(length);
    }
    const auto i0 = static_cast<size_t>(p);
    const double f = p - static_cast<double>(i0);
    return (1.0 - f) * buffer[i0] + f * buffer[(i0 + 1) % length];
}

void VocalDoubler::process(float inL, float inR, const DoublerControls& c, float& outL, float& outR) {
    if (buffer.empty()) {
        outL = inL;
        outR = inR;
        return;
    }
    const double x = inputSample(inL);
    const double y = inputSample(inR);
    buffer[writeIndex] = static_cast<float>((x + y) * 0.5);

    // Delays from the phases before they advance.
    const double delayA = c.delayA + std::sin(phaseA) * c.driftA;
    const double delayB = c.delayB + std::sin(phaseB) * c.driftB;
    updateCoefficients(c);
    phaseA = std::fmod(phaseA + coefficients.driftIncrementA, kTwoPi);
    phaseB = std::fmod(phaseB + coefficients.driftIncrementB, kTwoPi);

    toneA = dynamics::followStep(toneA, readTap(delayA), coefficients.toneStep);
    toneB = dynamics::followStep(toneB, readTap(delayB), coefficients.toneStep);
    const double voiceA = coefficients.gainA * toneA;
    const double voiceB = coefficients.gainB * toneB;
    peakA = std::fabs(voiceA);
    peakB = std::fabs(voiceB);

    if (c.bypass) {
        // The raw input; the line, oscillators and filters above keep moving.
        outL = inL;
        outR = inR;
    } else {
        const double width = std::clamp(c.width, 0.0, 1.0);
        const double wet = std::clamp(c.mix, 0.0, 1.0);
        const double mid = (voiceA + voiceB) / 2.0;
        const double wetL = width * voiceA + (1.0 - width) * mid;
        const double wetR = width * voiceB + (1.0 - width) * mid;
        outL = outputSample(coefficients.outputGain * ((1.0 - wet) * x + wet * wetL));
        outR = outputSample(coefficients.outputGain * ((1.0 - wet) * y + wet * wetR));
    }
    writeIndex = (writeIndex + 1) % buffer.size();
}

}  // namespace zantrel
