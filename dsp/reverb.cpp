#include "dsp/reverb.h"

#include <cmath>

#include "dsp/math_constants.h"
#include "dsp/sample_guard.h"
#include "dsp/sample_rate.h"

namespace zantrel {

namespace {

constexpr double kPredelayLineSeconds = 0.13;
constexpr double kCombLineSeconds = 0.12;
constexpr double kDiffuserLineSeconds = 0.025;
constexpr double kDiffuserSeconds[FxReverb::kDiffusersPerChannel] = {0.006, 0.013};
constexpr double kMinDecaySeconds = 0.25;
constexpr double kMaxFeedback = 0.96;

enum Row { predelayMs, roomSize, decaySeconds, dampingHz, diffusion, width, mix, outputDb };

// Sizes the line for the rate and clears it; assign keeps the storage when
// its capacity suffices.
void sizeLine(std::vector<double>& line, double seconds, double rate) {
    line.assign(static_cast<size_t>(seconds * rate) + 1, 0.0);
}

// Delay in whole samples, limited to 1..maxDelay; the limit is applied before
// the conversion so no control value can leave the line or overflow the cast.
size_t boundedDelay(double samples, size_t maxDelay) {
    if (!(samples >= 1.0)) return 1;
    if (samples >= static_cast<double>(maxDelay)) return maxDelay;
    return static_cast<size_t>(samples);
}

double readBack(const std::vector<double>& line, size_t writePos, size_t delay) {
    const size_t size = line.size();
    return line[(writePos + size - delay) % size];
}

}  // namespace

void FxReverb::reset(double rate) {
    sampleRate = clampSampleRate(rate);
    sizeLine(predelayL, kPredelayLineSeconds, sampleRate);
    sizeLine(predelayR, kPredelayLineSeconds, sampleRate);
    predelayPos[0] = predelayPos[1] = 0;
    for (Tap& comb : combs) {
        comb.pos = 0;
        comb.lowpass = 0.0;
        sizeLine(comb.line, kCombLineSeconds, sampleRate);
    }
    for (Tap& diffuser : diffusers) {
        sizeLine(diffuser.line, kDiffuserLineSeconds, sampleRate);
        diffuser.pos = 0;
    }
}

double FxReverb::processChannel(int channel, double x, const FxControls& c) {
    static constexpr double lengths[2 * kCombsPerChannel] = {0.0297, 0.0371, 0.0411, 0.0533,
                                                             0.0307, 0.0329, 0.0443, 0.0569};

    // Predelay: read before write, so D samples of delay and none at D = 0.
    std::vector<double>& pre = channel == 0 ? predelayL : predelayR;
    size_t& prePos = predelayPos[channel];
    const size_t preSize = pre.size();
    const double predelaySamples = c[predelayMs] * sampleRate / 1000.0;
    double p = x;
    if (predelaySamples >= 0.5) {
        const size_t maxDelay = preSize - 1;
        const size_t delay = predelaySamples >= static_cast<double>(maxDelay)
                                 ? maxDelay
                                 : static_cast<size_t>(roundHalfAway(predelaySamples));
        p = readBack(pre, prePos, delay);
    }
    pre[prePos] = x;
    prePos = (prePos + 1) % preSize;

    // Combs: the sum takes the undamped read, the feedback the damped state.
    const double scale = 0.65 + 0.008 * c[roomSize];
    const double damping = 1.0 - std::exp(-kTwoPi * c[dampingHz] / sampleRate);
    const double decay = std::fmax(c[decaySeconds], kMinDecaySeconds);
    double sum = 0.0;
    for (int j = channel * kCombsPerChannel; j < (channel + 1) * kCombsPerChannel; ++j) {
        Tap& comb = combs[j];
        const double lengthSeconds = lengths[j] * scale;
        const size_t delay = boundedDelay(std::trunc(sampleRate * lengthSeconds), comb.line.size() - 1);
        const double y = readBack(comb.line, comb.pos, delay);
        comb.lowpass += damping * (y - comb.lowpass);
        const double feedback = std::fmin(std::pow(10.0, -3.0 * lengthSeconds / decay), kMaxFeedback);
        comb.line[comb.pos] = p + feedback * comb.lowpass;
        comb.pos = (comb.pos + 1) % comb.line.size();
        sum += 0.25 * y;
    }

    // Diffusers: Schroeder all-passes, 6 ms then 13 ms.
    const double gain = 0.15 + 0.0055 * c[diffusion];
    double u = sum;
    for (int k = 0; k < kDiffusersPerChannel; ++k) {
        Tap& diffuser = diffusers[channel * kDiffusersPerChannel + k];
        const size_t delay =
            boundedDelay(std::trunc(sampleRate * kDiffuserSeconds[k]), diffuser.line.size() - 1);
        const double v = readBack(diffuser.line, diffuser.pos, delay);
        const double out = v - gain * u;
        diffuser.line[diffuser.pos] = u + gain * out;
        diffuser.pos = (diffuser.pos + 1) % diffuser.line.size();
        u = out;
    }
    return u;
}

StereoFrame FxReverb::process(float left, float right, const FxControls& c) {
    const double xL = left;
    const double xR = right;
    // Before the first reset there are no lines: the wet share is silent.
    const bool sized = !predelayL.empty();
    const double wetL = sized ? processChannel(0, xL, c) : 0.0;
    const double wetR = sized ? processChannel(1, xR, c) : 0.0;

    const double mid = (wetL + wetR) * 0.5;
    const double side = (wetL - wetR) * 0.5;
    const double sideWidth = c[width] * side / 100.0;
    const double m = c[mix] / 100.0;
    const double gain = std::pow(10.0, c[outputDb] / 20.0);
    return {guardSample(gain * ((1.0 - m) * xL + m * (mid + sideWidth))),
            guardSample(gain * ((1.0 - m) * xR + m * (mid - sideWidth)))};
}

}  // namespace zantrel
