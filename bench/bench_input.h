#pragma once
// The input every benchmark hears: a sung vowel made here (no files) — a
// glottal-like harmonic stack shaped by two formants, with vibrato, syllable
// swells and breath noise; the right channel has its own breath.

#include <cmath>
#include <vector>

#include "tests/support/engine_run.h"
#include "tests/support/signals.h"

namespace zantrel::bench {

inline constexpr double kRate = 48000.0;
inline constexpr int kBlock = 256;

inline test::StereoSignal voiceLike(double rate = kRate, double seconds = 2.0) {
    const int frames = static_cast<int>(rate * seconds);
    const std::vector<float> breathL = test::noise(frames, 11u, 0.02);
    const std::vector<float> breathR = test::noise(frames, 12u, 0.02);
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
        out.left[i] = static_cast<float>(0.2 * swell * v) + breathL[i];
        out.right[i] = static_cast<float>(0.18 * swell * v) + breathR[i];
    }
    return out;
}

}  // namespace zantrel::bench
