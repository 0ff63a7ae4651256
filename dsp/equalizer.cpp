#include "dsp/equalizer.h"

#include "dsp/mix_output.h"
#include "dsp/sample_rate.h"

namespace zantrel {

namespace {

enum Row {
    highPassHz = 0,
    lowFreqHz = 1,
    lowGainDb = 2,
    midFreqHz = 3,
    midGainDb = 4,
    midQ = 5,
    airFreqHz = 6,
    airGainDb = 7,
    mixPercent = 8,
    outputDb = 9,
};

}  // namespace

void FxEqualizer::reset(double rate) {
    sampleRate = clampSampleRate(rate);
    for (Biquad& s : sections) s.clearState();
}

void FxEqualizer::configure(const FxControls& c) {
    const std::array<BiquadCoefficients, kBandsPerChannel> bands = {
        designHighPass(c[highPassHz], sampleRate),
        designLowShelf(c[lowFreqHz], c[lowGainDb], sampleRate),
        designBell(c[midFreqHz], c[midGainDb], c[midQ], sampleRate),
        designHighShelf(c[airFreqHz], c[airGainDb], sampleRate),
    };
    for (int i = 0; i < kBandsPerChannel; ++i) {
        sections[i].setCoefficients(bands[i]);
        sections[i + kBandsPerChannel].setCoefficients(bands[i]);
    }
}

StereoFrame FxEqualizer::process(float left, float right, const FxControls& c) {
    const double xL = left;
    const double xR = right;
    double yL = xL;
    double yR = xR;
    for (int i = 0; i < kBandsPerChannel; ++i) {
        yL = sections[i].process(yL);
        yR = sections[i + kBandsPerChannel].process(yR);
    }
    const MixOutputStage out(c[mixPercent], c[outputDb]);
    return {out.apply(xL, yL), out.apply(xR, yR)};
}

}  // namespace zantrel
