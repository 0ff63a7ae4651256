#pragma once
// The inputs every benchmark hears, made here (no files). The voice: a sung
// vowel — a glottal-like harmonic stack shaped by two formants, with vibrato
// and syllable swells — with breath noise and an "s" between syllables; the
// right channel has its own breath and sibilants. Its level makes every
// effect work at its defaults (the dynamics effects cut). Then the inputs
// that cost some effects most: a full-scale bright signal, samples far out of
// range that the effects clamp, and silence after a loud signal.

#include <cmath>
#include <vector>

#include "tests/support/engine_run.h"
#include "tests/support/signals.h"

namespace zantrel::bench {

inline constexpr double kRate = 48000.0;
inline constexpr int kBlock = 256;

// Noise with its energy above a few kHz, as in an "s": white noise less its
// one-pole low-pass at 4 kHz, in bursts of 70 ms between the syllables of
// voiceLike (whose swells bottom out every 0.4 s, at 0.3 s and after).
inline std::vector<float> sibilants(int frames, unsigned seed, double rate) {
    const std::vector<float> white = test::noise(frames, seed, 0.6);
    const double step = 1.0 - std::exp(-test::kTwoPi * 4000.0 / rate);
    std::vector<float> out(white.size());
    double low = 0.0;
    for (size_t n = 0; n < white.size(); ++n) {
        low += step * (white[n] - low);
        const double t = std::fmod(static_cast<double>(n) / rate + 0.1, 0.4);
        const bool inBurst = t < 0.07;
        out[n] = inBurst ? static_cast<float>((white[n] - low) * std::sin(test::kTwoPi * t / 0.14)) : 0.0f;
    }
    return out;
}

inline test::StereoSignal voiceLike(double rate = kRate, double seconds = 2.0) {
    const int frames = static_cast<int>(rate * seconds);
    const std::vector<float> breathL = test::noise(frames, 11u, 0.02);
    const std::vector<float> breathR = test::noise(frames, 12u, 0.02);
    const std::vector<float> sL = sibilants(frames, 13u, rate);
    const std::vector<float> sR = sibilants(frames, 14u, rate);
    test::StereoSignal out{std::vector<float>(static_cast<size_t>(frames)),
                           std::vector<float>(static_cast<size_t>(frames))};
    auto formant = [](double hz, double centreHz, double widthHz) {
        const double d = (hz - centreHz) / widthHz;
        return 1.0 / (1.0 + d * d);
    };
    double phase = 0.0;
    for (int n = 0; n < frames; ++n) {
        const double t = n / rate;
        const double f0 = 165.0 * (1.0 + 0.01 * std::sin(test::kTwoPi * 5.5 * t));
        phase += test::kTwoPi * f0 / rate;
        double v = 0.0;
        for (int k = 1; k * f0 < 5000.0; ++k) {
            const double weight = (0.3 + formant(k * f0, 700.0, 150.0) + 0.6 * formant(k * f0, 1200.0, 200.0)) / k;
            v += weight * std::sin(k * phase);
        }
        const double swell = 0.55 + 0.45 * std::sin(test::kTwoPi * 2.5 * t);
        const auto i = static_cast<size_t>(n);
        out.left[i] = static_cast<float>(0.2 * swell * v) + breathL[i] + sL[i];
        out.right[i] = static_cast<float>(0.18 * swell * v) + breathR[i] + sR[i];
    }
    return out;
}

// A 110 Hz square at full scale on both channels: every harmonic loud, every
// detector far above its threshold.
inline test::StereoSignal fullScaleBright(double rate = kRate, double seconds = 2.0) {
    const int frames = static_cast<int>(rate * seconds);
    std::vector<float> x(static_cast<size_t>(frames));
    for (int n = 0; n < frames; ++n) x[static_cast<size_t>(n)] = std::fmod(n * 110.0 / rate, 1.0) < 0.5 ? 1.0f : -1.0f;
    return {x, x};
}

// Noise at 1e30, which the effects clamp to their sample limit.
inline test::StereoSignal hugeNoise(double rate = kRate, double seconds = 2.0) {
    const int frames = static_cast<int>(rate * seconds);
    return {test::noise(frames, 21u, 1e30), test::noise(frames, 22u, 1e30)};
}

}  // namespace zantrel::bench
