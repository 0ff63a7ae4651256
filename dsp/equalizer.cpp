/*
 * Runs the four-band EQ. configure designs one coefficient set per band and gives it to both
 * channels' sections. processBlock sets each left section beside its right twin, runs both
 * channels through the four bands in order, and blends the result with the dry input through the
 * mix and output stage. It then writes the filter states back.
 */
#include "dsp/equalizer.h"

#include "dsp/biquad_pair.h"
#include "dsp/mix_output.h"
#include "dsp/sample_rate.h"

namespace zantrel {

namespace {

// Indices into FxControls, in the engine's order of the EQ's ten controls.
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
        // The right channel's section i + 4 gets the same design as the left's section i.
        sections[i + kBandsPerChannel].setCoefficients(bands[i]);
    }
}

void FxEqualizer::processBlock(const StereoBlock& b, const FxControls& c) {
    const MixOutputStage out(c[mixPercent], c[outputDb]);
    // Each left section beside its right twin.
    std::array<BiquadPair, kBandsPerChannel> pairs{
        BiquadPair(sections[0], sections[4]), BiquadPair(sections[1], sections[5]),
        BiquadPair(sections[2], sections[6]), BiquadPair(sections[3], sections[7])};
    for (int n = 0; n < b.frames; ++n) {
        const double xL = b.left[n];
        const double xR = b.right[n];
        DoublePair y{xL, xR};
        // Bands run in section order: high pass, low shelf, bell, air shelf.
        for (BiquadPair& pair : pairs) y = pair.process(y);
        b.outLeft[n] = out.apply(xL, y[0]);
        b.outRight[n] = out.apply(xR, y[1]);
    }
    // Copies the pairs' states back, so the next block continues from this block's last frame.
    for (int i = 0; i < kBandsPerChannel; ++i) pairs[i].storeStates(sections[i], sections[i + kBandsPerChannel]);
}

}  // namespace zantrel
