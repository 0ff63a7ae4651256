/*
 * Generates test signals (sine, impulse and seeded noise) and measures level, spectrum and pitch
 * over a [begin, end) range of a sample vector. The range functions that default end to -1 read it
 * as the vector's end through endOf. The spectral readings share one Goertzel recurrence, which
 * dftMagnitude offers for float and double data. estimatePitchHz works instead from its own
 * normalised autocorrelation.
 */
#include "tests/support/signals.h"

#include <algorithm>
#include <cmath>

namespace zantrel::test {

namespace {
int endOf(const std::vector<float>& x, int end) { return end < 0 ? static_cast<int>(x.size()) : end; }
}  // namespace

std::vector<float> sine(double frequencyHz, double sampleRate, int frames, double amplitude, double phase) {
    std::vector<float> out(static_cast<size_t>(frames));
    for (int n = 0; n < frames; ++n) {
        out[static_cast<size_t>(n)] =
            static_cast<float>(amplitude * std::sin(kTwoPi * frequencyHz * n / sampleRate + phase));
    }
    return out;
}

std::vector<float> impulse(int frames, int at, float height) {
    std::vector<float> out(static_cast<size_t>(frames), 0.0f);
    if (at >= 0 && at < frames) out[static_cast<size_t>(at)] = height;
    return out;
}

std::vector<float> noise(int frames, uint32_t seed, double amplitude) {
    std::vector<float> out(static_cast<size_t>(frames));
    // The xorshift state must not be 0, which would stay 0 for ever. Seed 0 therefore gives the
    // same noise as seed 1.
    uint32_t s = seed ? seed : 1u;
    for (auto& v : out) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // s runs over 1..2^32-1, so s / 2^31 - 1 lies in (-1, 1).
        v = static_cast<float>(amplitude * (static_cast<double>(s) / 2147483648.0 - 1.0));
    }
    return out;
}

namespace {
template <typename Sample>
double goertzel(const Sample* x, int count, double radiansPerSample) {
    const double coeff = 2.0 * std::cos(radiansPerSample);
    double s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < count; ++i) {
        const double s0 = x[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // s1^2 + s2^2 - coeff s1 s2 is the squared magnitude. The clamp keeps rounding from passing a
    // negative number to sqrt.
    return std::sqrt(std::max(s1 * s1 + s2 * s2 - coeff * s1 * s2, 0.0));
}
}  // namespace

double dftMagnitude(const float* x, int count, double radiansPerSample) {
    return goertzel(x, count, radiansPerSample);
}

double dftMagnitude(const double* x, int count, double radiansPerSample) {
    return goertzel(x, count, radiansPerSample);
}

double goertzelMagnitude(const std::vector<float>& x, double frequencyHz, double sampleRate, int begin, int end) {
    end = endOf(x, end);
    const int n = end - begin;
    if (n <= 0) return 0.0;
    // A sine of amplitude A over n samples gives a DFT magnitude of about A n / 2, hence the
    // factor 2 / n.
    return 2.0 * dftMagnitude(x.data() + begin, n, kTwoPi * frequencyHz / sampleRate) / n;
}

double rms(const std::vector<float>& x, int begin, int end) {
    end = endOf(x, end);
    // An empty or reversed range reads 0, which rmsDb turns into -600 dB through its 1e-30 floor.
    if (end <= begin) return 0.0;
    double sum = 0.0;
    for (int i = begin; i < end; ++i) sum += static_cast<double>(x[static_cast<size_t>(i)]) * x[static_cast<size_t>(i)];
    return std::sqrt(sum / (end - begin));
}

double rmsDb(const std::vector<float>& x, int begin, int end) {
    return 20.0 * std::log10(std::max(rms(x, begin, end), 1e-30));
}

double levelAboveDb(const std::vector<float>& x, int begin, int end, double sampleRate, double edgeHz) {
    const int n = end - begin;
    std::vector<double> w(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        w[static_cast<size_t>(i)] = x[static_cast<size_t>(begin + i)] * (0.5 - 0.5 * std::cos(kTwoPi * i / n));
    }
    double above = 0.0;
    // For example, n = 960 at 48 kHz with edgeHz 13000 sums bins 260 to 479, each 50 Hz wide.
    for (int bin = static_cast<int>(std::ceil(edgeHz * n / sampleRate)); bin < n / 2; ++bin) {
        const double m = dftMagnitude(w.data(), n, kTwoPi * bin / n);
        // Each positive bin counts twice to stand for its negative twin. Dividing the sum by n and
        // by the window's mean square turns it into the mean square above the edge.
        above += 2.0 * m * m / n;
    }
    constexpr double kHannPower = 0.375;  // mean square of the window
    return 10.0 * std::log10(std::max(above / (kHannPower * n), 1e-30));
}

double peak(const std::vector<float>& x, int begin, int end) {
    end = endOf(x, end);
    double p = 0.0;
    for (int i = begin; i < end; ++i) p = std::max(p, std::fabs(static_cast<double>(x[static_cast<size_t>(i)])));
    return p;
}

double largestStep(const std::vector<float>& x, int begin, int end) {
    end = endOf(x, end);
    double step = 0.0;
    // Starting at 1 or later keeps i - 1 inside the vector.
    for (int i = std::max(begin, 1); i < end; ++i) {
        step = std::max(step, std::fabs(static_cast<double>(x[static_cast<size_t>(i)]) - x[static_cast<size_t>(i - 1)]));
    }
    return step;
}

double estimatePitchHz(const std::vector<float>& x, double sampleRate, int begin, int end, double minHz,
                       double maxHz) {
    const int minLag = std::max(2, static_cast<int>(sampleRate / maxHz));
    const int maxLag = static_cast<int>(sampleRate / minHz) + 1;
    // At 48 kHz with the default 50..1500 Hz, lags run from 32 to 961, so the range needs more
    // than 962 frames.
    const int n = end - begin - maxLag - 1;  // lags reach maxLag + 1
    if (n <= 0) return 0.0;
    auto corr = [&](int lag) {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (int i = begin; i < begin + n; ++i) {
            const double a = x[static_cast<size_t>(i)];
            const double b = x[static_cast<size_t>(i + lag)];
            xy += a * b;
            xx += a * a;
            yy += b * b;
        }
        return xy / std::sqrt(std::max(xx * yy, 1e-30));
    };
    std::vector<double> c(static_cast<size_t>(maxLag + 2), 0.0);
    // c is filled one lag beyond each end, so every candidate has both neighbours for the peak
    // test and the parabola.
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) c[static_cast<size_t>(lag)] = corr(lag);
    // The first peak within 95 % of the best avoids octave errors on harmonic tones.
    double best = -1.0;
    for (int lag = minLag; lag <= maxLag; ++lag) best = std::max(best, c[static_cast<size_t>(lag)]);
    int chosen = minLag;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        const double v = c[static_cast<size_t>(lag)];
        // If no lag qualifies, chosen stays at minLag.
        if (v >= 0.95 * best && v >= c[static_cast<size_t>(lag - 1)] && v >= c[static_cast<size_t>(lag + 1)]) {
            chosen = lag;
            break;
        }
    }
    const double a = c[static_cast<size_t>(chosen - 1)], b = c[static_cast<size_t>(chosen)],
                 d = c[static_cast<size_t>(chosen + 1)];
    const double denom = a - 2.0 * b + d;
    // This is the vertex of the parabola through the three lags. For a = 0.8, b = 0.9, d = 0.85,
    // denom is -0.15 and the offset is +1/6 of a lag. Zero curvature gives no offset.
    const double offset = denom != 0.0 ? 0.5 * (a - d) / denom : 0.0;
    return sampleRate / (chosen + offset);
}

// A semitone up, 466.16 Hz against 440 Hz, reads about 100.
double centsBetween(double hz, double referenceHz) { return 1200.0 * std::log2(hz / referenceHz); }

}  // namespace zantrel::test
