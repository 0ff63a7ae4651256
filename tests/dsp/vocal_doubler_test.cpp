#include "dsp/vocal_doubler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/fast_math.h"
#include "dsp/math_constants.h"
#include "tests/support/numbers.h"
#include "tests/support/signals.h"
#include "tests/support/sox.h"
#include "tests/support/voice_sample.h"

namespace zantrel::vocal_doubler_test {
namespace {

using test::kNaN;

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

// Only voice A on the left and only voice B on the right, at 0 dB, no dry,
// no drift: each side is its voice alone.
DoublerControls voicesApart() {
    DoublerControls c;
    c.driftA = c.driftB = 0.0;
    c.levelA = c.levelB = 0.0;
    c.width = 1.0;
    c.mix = 1.0;
    c.output = 0.0;
    return c;
}

VocalDoubler at(double rate) {
    VocalDoubler d;
    d.reset(rate);
    return d;
}

Stereo run(VocalDoubler& d, const std::vector<float>& left, const std::vector<float>& right,
           const DoublerControls& c) {
    Stereo out{std::vector<float>(left.size()), std::vector<float>(left.size())};
    for (size_t n = 0; n < left.size(); ++n) d.process(left[n], right[n], c, out.left[n], out.right[n]);
    return out;
}

double toneStep(double toneHz, double rate) { return 1.0 - std::exp(-kTwoPi * toneHz / rate); }

// What each voice read from the line, frame by frame: the tone filter's
// input, recovered exactly from its state (state += a * (tap - state)).
struct Taps {
    std::vector<double> a;
    std::vector<double> b;
};

Taps recordTaps(VocalDoubler& d, const std::vector<float>& mono, const DoublerControls& c) {
    const double step = toneStep(std::clamp(c.tone, 1000.0, 16000.0), d.sampleRate);
    Taps taps;
    for (float x : mono) {
        const double beforeA = d.toneA;
        const double beforeB = d.toneB;
        float l = 0.0f;
        float r = 0.0f;
        d.process(x, x, c, l, r);
        taps.a.push_back(beforeA + (d.toneA - beforeA) / step);
        taps.b.push_back(beforeB + (d.toneB - beforeB) / step);
    }
    return taps;
}

// Frame n holds (n + 1) / 2^20: exact in a float, so a tap reading the line
// with linear interpolation gives back the frame it reached, fraction included.
constexpr double kRampStep = 1.0 / 1048576.0;
std::vector<float> ramp(int frames) {
    std::vector<float> x(static_cast<size_t>(frames));
    for (int n = 0; n < frames; ++n) x[static_cast<size_t>(n)] = static_cast<float>((n + 1) * kRampStep);
    return x;
}

// The delay in samples a ramp tap shows at frame n.
double rampDelay(double tap, int n) { return n + 1 - tap / kRampStep; }

TEST(VocalDoubler, LineHoldsAQuarterSecondOfTheClampedRate) {
    const struct {
        double rate;
        double clamped;
        size_t length;
    } rows[] = {
        {44100.0, 44100.0, 11029},   {48000.0, 48000.0, 12004},   {8000.0, 8000.0, 2004},
        {384000.0, 384000.0, 96004}, {768000.0, 384000.0, 96004}, {4000.0, 8000.0, 2004},
        {-48000.0, 8000.0, 2004},    {kNaN, 8000.0, 2004},  // NaN: the lowest rate
        {std::numeric_limits<double>::infinity(), 384000.0, 96004}, {44100.9, 44100.9, 11029},
    };
    for (const auto& row : rows) {
        VocalDoubler d = at(row.rate);
        EXPECT_EQ(d.sampleRate, row.clamped) << row.rate;
        EXPECT_EQ(d.buffer.size(), row.length) << row.rate;
        EXPECT_EQ(d.writeIndex, 0u);
        EXPECT_EQ(d.phaseB, 1.7);
        // and it runs: a sound frame in gives finite frames out
        float l = 0.0f, r = 0.0f;
        d.process(0.5f, -0.5f, DoublerControls{}, l, r);
        EXPECT_TRUE(std::isfinite(l) && std::isfinite(r)) << row.rate;
    }
}

TEST(VocalDoubler, BeforeAnyResetTheInputPassesThroughUntouched) {
    VocalDoubler d;
    const float in[] = {9.5f, -0.25f, std::numeric_limits<float>::quiet_NaN(), 1e30f};
    for (float x : in) {
        float l = 0.0f, r = 0.0f;
        d.process(x, -x, DoublerControls{}, l, r);
        EXPECT_EQ(std::memcmp(&l, &x, sizeof x), 0);
        EXPECT_TRUE(r == -x || std::isnan(x));
    }
    EXPECT_EQ(d.peakA, 0.0);
    EXPECT_EQ(d.peakB, 0.0);
    EXPECT_TRUE(d.buffer.empty());
}

// The impulse response of a voice is its delayed tap through the one-pole
// tone filter, whose own centroid is (1 - a) / a samples; linear
// interpolation keeps a fractional delay's centroid where it is.
TEST(VocalDoubler, EachVoiceIsDelayedByItsDelayInSamples) {
    const struct {
        double rate;
        double delayAMs;
        double delayBMs;
        double samplesA;
        double samplesB;
    } rows[] = {
        {44100.0, 1.0, 80.0, 44.1, 3528.0},      {48000.0, 19.0, 34.0, 912.0, 1632.0},
        {48000.0, 10.01, 2.5, 480.48, 120.0},    {96000.0, 80.0, 0.5, 7680.0, 48.0},
        {48000.0, 0.001, 300.0, 1.0, 12002.0},  // held to one sample and to L - 2
    };
    for (const auto& row : rows) {
        DoublerControls c = voicesApart();
        c.delayA = row.delayAMs;
        c.delayB = row.delayBMs;
        VocalDoubler d = at(row.rate);
        const int frames = static_cast<int>(row.rate * 0.3);
        const Stereo out = run(d, test::impulse(frames), test::impulse(frames), c);
        const double a = toneStep(c.tone, row.rate);
        auto centroid = [&](const std::vector<float>& y) {
            double sum = 0.0, weighted = 0.0;
            for (size_t n = 0; n < y.size(); ++n) {
                sum += y[n];
                weighted += static_cast<double>(n) * y[n];
            }
            return weighted / sum - (1.0 - a) / a;
        };
        EXPECT_NEAR(centroid(out.left), row.samplesA, 1e-4) << row.rate << " Hz, A " << row.delayAMs << " ms";
        EXPECT_NEAR(centroid(out.right), row.samplesB, 1e-4) << row.rate << " Hz, B " << row.delayBMs << " ms";
    }
}

// On a ramp every tap tells the delay it read at, to a tiny fraction of a
// sample. The delay must follow base + sin(phase) * depth with A at 0.31 Hz
// from phase 0 and B at 0.23 Hz from phase 1.7, phases taken before they
// advance, and be held at one sample where the drift reaches below it.
TEST(VocalDoubler, DriftIsASineOfItsRateAndDepth) {
    const struct {
        double rate;
        double delayA, driftA, delayB, driftB;
    } rows[] = {
        {48000.0, 19.0, 1.2, 34.0, 1.8},
        {44100.0, 40.0, 6.0, 10.0, 0.5},
        {96000.0, 1.0, 6.0, 80.0, 6.0},  // A pinned at one sample for part of each cycle
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.rate << " Hz, A " << row.delayA << "+-" << row.driftA);
        DoublerControls c;
        c.delayA = row.delayA;
        c.driftA = row.driftA;
        c.delayB = row.delayB;
        c.driftB = row.driftB;
        VocalDoubler d = at(row.rate);
        const int frames = static_cast<int>(row.rate * 4.5);  // one cycle of B, about 1.4 of A
        const Taps taps = recordTaps(d, ramp(frames), c);
        const double msToSamples = row.rate / 1000.0;
        double worst = 0.0;
        int pinned = 0;
        double highestA = 0.0;
        for (int n = 0; n < frames; ++n) {
            const double t = n / row.rate;
            const double wantA = std::max((row.delayA + std::sin(kTwoPi * 0.31 * t) * row.driftA) * msToSamples, 1.0);
            const double wantB = (row.delayB + std::sin(1.7 + kTwoPi * 0.23 * t) * row.driftB) * msToSamples;
            const double gotA = rampDelay(taps.a[static_cast<size_t>(n)], n);
            const double gotB = rampDelay(taps.b[static_cast<size_t>(n)], n);
            // Until the line has filled, taps reach frames before the first one.
            if (n > wantA + 1) worst = std::max(worst, std::fabs(gotA - wantA));
            if (n > wantB + 1) worst = std::max(worst, std::fabs(gotB - wantB));
            if (n > 8000) {
                pinned += gotA == 1.0;
                highestA = std::max(highestA, gotA);
            }
        }
        EXPECT_LT(worst, 1e-6) << "samples";
        // Depth as measured: the largest delay reached is base plus depth.
        EXPECT_NEAR(highestA, (row.delayA + row.driftA) * msToSamples, 1e-3);
        EXPECT_EQ(pinned > 0, row.delayA < row.driftA) << pinned << " frames at one sample";
    }
}

// Rate of A measured on its own: the drift's upward zero crossings are one
// period of 0.31 Hz apart.
TEST(VocalDoubler, DriftOfVoiceARepeatsAt031Hz) {
    constexpr double kRate = 22050.0;
    DoublerControls c;
    c.delayA = 20.0;
    c.driftA = 5.0;
    VocalDoubler d = at(kRate);
    const int frames = static_cast<int>(kRate * 7.0);
    const Taps taps = recordTaps(d, ramp(frames), c);
    std::vector<double> crossings;
    double previous = rampDelay(taps.a[1000], 1000) - 20.0 * kRate / 1000.0;
    for (int n = 1001; n < frames; ++n) {
        const double now = rampDelay(taps.a[static_cast<size_t>(n)], n) - 20.0 * kRate / 1000.0;
        if (previous < 0.0 && now >= 0.0) crossings.push_back(n - 1 + previous / (previous - now));
        previous = now;
    }
    ASSERT_EQ(crossings.size(), 2u);
    EXPECT_NEAR((crossings[1] - crossings[0]) / kRate, 1.0 / 0.31, 1e-4);
}

// The tone filter is a one-pole low-pass with its corner at Tone: the voice
// against sox's single-pole low-pass of the same noise, delayed by the same
// whole number of samples, and sine gains against the analytic response.
TEST(VocalDoubler, ToneIsAOnePoleLowPassAtItsCutOff) {
    constexpr double kRate = 48000.0;
    for (double toneHz : {1000.0, 4000.0, 8500.0, 16000.0}) {
        SCOPED_TRACE(testing::Message() << toneHz << " Hz");
        DoublerControls c = voicesApart();
        c.tone = toneHz;
        c.delayA = 5.0;  // 240 samples
        const std::vector<float> in = test::noise(9600, 5u, 0.4);
        VocalDoubler d = at(kRate);
        const Stereo out = run(d, in, in, c);
        std::vector<float> delayed(in.size(), 0.0f);
        std::copy(in.begin(), in.end() - 240, delayed.begin() + 240);
        const auto reference = test::soxEffect(delayed, kRate, "lowpass -1 " + std::to_string(toneHz));
        ASSERT_TRUE(reference) << "sox is needed (scripts/setup.sh installs it)";
        double worst = 0.0;
        for (size_t n = 0; n < in.size(); ++n) worst = std::max(worst, double(std::fabs(out.left[n] - (*reference)[n])));
        EXPECT_LT(worst, 2e-7);

        const double a = toneStep(toneHz, kRate);
        for (double hz : {200.0, toneHz / 2, toneHz, std::min(2 * toneHz, 20000.0)}) {
            const std::vector<float> tone = test::sine(hz, kRate, 9600, 0.5);
            VocalDoubler fresh = at(kRate);
            const Stereo y = run(fresh, tone, tone, c);
            const std::complex<double> z = std::polar(1.0, -kTwoPi * hz / kRate);
            const double want = std::abs(a / (1.0 - (1.0 - a) * z));
            const double got = test::goertzelMagnitude(y.left, hz, kRate, 4800) /
                               test::goertzelMagnitude(tone, hz, kRate, 4800);
            EXPECT_NEAR(20.0 * std::log10(got), 20.0 * std::log10(want), 0.01) << hz << " Hz";
        }
    }
}

double energy(const std::vector<float>& x, size_t from) {
    double e = 0.0;
    for (size_t n = from; n < x.size(); ++n) e += double(x[n]) * x[n];
    return e / static_cast<double>(x.size() - from);
}

// Independent noise on each side, voices at different delays: dry, A and B
// are uncorrelated, so each side's energy is the sum of its parts' energies
// weighted as width and mix place them.
TEST(VocalDoubler, WidthAndMixSetTheEnergyOfEachSide) {
    constexpr double kRate = 48000.0;
    const std::vector<float> left = test::noise(96000, 11u, 0.5);
    const std::vector<float> right = test::noise(96000, 12u, 0.5);
    DoublerControls c = voicesApart();
    c.delayA = 10.0;
    c.delayB = 37.0;
    c.levelB = -6.0;
    c.tone = 16000.0;
    VocalDoubler apart = at(kRate);
    const Stereo voices = run(apart, left, right, c);  // left = A, right = B
    constexpr size_t kSettled = 4800;
    const double eA = energy(voices.left, kSettled);
    const double eB = energy(voices.right, kSettled);
    const double eL = energy(left, kSettled);
    const double eR = energy(right, kSettled);
    EXPECT_NEAR(10.0 * std::log10(eB / eA), -6.0, 0.1);  // the level as energy

    const struct {
        double width;
        double mix;
    } rows[] = {{1.0, 1.0}, {0.0, 1.0}, {0.5, 1.0}, {0.85, 0.45}, {0.3, 0.8}, {1.0, 0.0}};
    for (const auto& row : rows) {
        c.width = row.width;
        c.mix = row.mix;
        VocalDoubler d = at(kRate);
        const Stereo out = run(d, left, right, c);
        const double own = (1.0 + row.width) / 2.0;  // share of a side's own voice
        const double other = (1.0 - row.width) / 2.0;
        const double dry = (1.0 - row.mix) * (1.0 - row.mix);
        const double wet = row.mix * row.mix;
        const double wantL = dry * eL + wet * (own * own * eA + other * other * eB);
        const double wantR = dry * eR + wet * (own * own * eB + other * other * eA);
        EXPECT_NEAR(10.0 * std::log10(energy(out.left, kSettled) / wantL), 0.0, 0.1)
            << "width " << row.width << " mix " << row.mix;
        EXPECT_NEAR(10.0 * std::log10(energy(out.right, kSettled) / wantR), 0.0, 0.1)
            << "width " << row.width << " mix " << row.mix;
        if (row.width == 0.0 && row.mix == 1.0) {
            EXPECT_EQ(out.left, out.right);  // both sides the voices' average
        }
    }
}

TEST(VocalDoubler, MixZeroIsTheClampedInputAndOutputGainScalesIt) {
    VocalDoubler d = at(48000.0);
    DoublerControls c;
    c.mix = 0.0;
    const std::vector<float> in = {0.25f, -0.5f, 9.5f, -100.0f, 1e-3f};
    const Stereo out = run(d, in, in, c);
    EXPECT_EQ(out.left, (std::vector<float>{0.25f, -0.5f, 8.0f, -8.0f, 1e-3f}));
    c.output = 6.0;
    VocalDoubler louder = at(48000.0);
    const Stereo loud = run(louder, in, in, c);
    EXPECT_FLOAT_EQ(loud.left[0], static_cast<float>(0.25 * std::pow(10.0, 6.0 / 20.0)));
    EXPECT_EQ(loud.left[2], 8.0f);  // clamped again on the way out
}

TEST(VocalDoubler, EqualConstantInputsSettleAtTheirValueOnBothSides) {
    DoublerControls c = voicesApart();
    c.tone = 16000.0;
    VocalDoubler d = at(44100.0);
    const Stereo out = run(d, std::vector<float>(8000, 0.3f), std::vector<float>(8000, 0.3f), c);
    EXPECT_FLOAT_EQ(out.left.back(), 0.3f);
    EXPECT_FLOAT_EQ(out.right.back(), 0.3f);
}

// The Part's algorithm written out plainly, every coefficient computed every
// frame, with the mended faults: the engine's cached coefficients must give
// the same bits.
struct PlainDoubler {
    double rate;
    std::vector<float> line;
    size_t w = 0;
    double phaseA = 0.0, phaseB = 1.7, toneA = 0.0, toneB = 0.0;

    explicit PlainDoubler(double r) : rate(r), line(static_cast<size_t>(0.25 * r) + 4, 0.0f) {}

    double tap(double ms) const {
        const double length = static_cast<double>(line.size());
        double s = ms * rate / 1000.0;
        s = s < 1.0 ? 1.0 : (s > length - 2 ? length - 2 : s);
        double p = static_cast<double>(w) - s;
        if (p < 0.0) p += length;
        if (p >= length) p -= length;
        const double i0 = std::floor(p);
        const double f = p - i0;
        const auto i = static_cast<size_t>(i0);
        return (1.0 - f) * line[i] + f * line[(i + 1) % line.size()];
    }

    void process(float inL, float inR, const DoublerControls& c, float& outL, float& outR) {
        const double x = std::clamp(std::isnan(inL) ? 0.0 : double(inL), -8.0, 8.0);
        const double y = std::clamp(std::isnan(inR) ? 0.0 : double(inR), -8.0, 8.0);
        line[w] = static_cast<float>((x + y) * 0.5);
        const double dA = c.delayA + std::sin(phaseA) * c.driftA;
        const double dB = c.delayB + std::sin(phaseB) * c.driftB;
        phaseA = std::fmod(phaseA + 1.9477874452256718 / rate, kTwoPi);
        phaseB = std::fmod(phaseB + 1.4451326206513049 / rate, kTwoPi);
        const double a = 1.0 - std::exp(-kTwoPi * std::clamp(c.tone, 1000.0, 16000.0) / rate);
        toneA += a * (tap(dA) - toneA);
        toneB += a * (tap(dB) - toneB);
        const double A = std::pow(10.0, c.levelA / 20.0) * toneA;
        const double B = std::pow(10.0, c.levelB / 20.0) * toneB;
        if (c.bypass) {
            outL = inL;
            outR = inR;
        } else {
            const double F = std::clamp(c.width, 0.0, 1.0);
            const double H = std::clamp(c.mix, 0.0, 1.0);
            const double G = std::pow(10.0, c.output / 20.0);
            const double mid = (A + B) / 2;
            outL = static_cast<float>(std::clamp(G * ((1 - H) * x + H * (F * A + (1 - F) * mid)), -8.0, 8.0));
            outR = static_cast<float>(std::clamp(G * ((1 - H) * y + H * (F * B + (1 - F) * mid)), -8.0, 8.0));
        }
        w = (w + 1) % line.size();
    }
};

TEST(VocalDoubler, GivesThePlainPerFrameComputationBitForBit) {
    constexpr double kRate = 44100.0;
    const std::vector<float> left = test::noise(44100, 3u, 0.9);
    const std::vector<float> right = test::noise(44100, 4u, 0.9);
    VocalDoubler d = at(kRate);
    PlainDoubler plain(kRate);
    DoublerControls c;
    long mismatches = 0;
    for (size_t n = 0; n < left.size(); ++n) {
        if (n % 441 == 0) {  // new controls every block, some unchanged
            const double k = static_cast<double>(n / 441);
            c.delayA = 1.0 + std::fmod(k * 7.3, 79.0);
            c.driftA = std::fmod(k * 0.7, 6.0);
            c.levelA = -std::fmod(k * 2.1, 24.0);
            c.tone = n % 882 == 0 ? 1000.0 + std::fmod(k * 1234.5, 15000.0) : c.tone;
            c.width = std::fmod(k * 0.13, 1.0);
            c.mix = std::fmod(k * 0.29, 1.0);
            c.output = std::fmod(k * 3.7, 36.0) - 18.0;
            c.bypass = n % 4410 == 0;
        }
        float a = 0, b = 0, x = 0, y = 0;
        d.process(left[n], right[n], c, a, b);
        plain.process(left[n], right[n], c, x, y);
        mismatches += std::memcmp(&a, &x, 4) != 0 || std::memcmp(&b, &y, 4) != 0;
    }
    EXPECT_EQ(mismatches, 0);
}

// Runs of any length, in place or not, give the bits of one frame at a time,
// through NaN, huge inputs and bypass.
TEST(VocalDoubler, RunsOfFramesGiveTheBitsOfOneFrameAtATime) {
    constexpr double kRate = 48000.0;
    std::vector<float> left = test::noise(48000, 5u, 0.9);
    std::vector<float> right = test::noise(48000, 6u, 0.9);
    left[100] = std::numeric_limits<float>::quiet_NaN();
    right[3000] = 1e30f;
    left[7000] = -std::numeric_limits<float>::infinity();
    VocalDoubler byFrame = at(kRate);
    VocalDoubler byRun = at(kRate);
    const int runs[] = {1, 7, 256, 300, 1000, 255, 2};
    DoublerControls c;
    size_t at = 0;
    long mismatches = 0;
    for (int k = 0; at < left.size(); ++k) {
        const size_t n = std::min<size_t>(static_cast<size_t>(runs[k % 7]), left.size() - at);
        c.driftA = 6.0 * (k % 3) / 2.0;
        c.delayB = 1.0 + (k % 5) * 19.75;
        c.bypass = k % 11 == 3;
        std::vector<float> expectL(n), expectR(n);
        double peakA = 0.0, peakB = 0.0;
        for (size_t i = 0; i < n; ++i) {
            byFrame.process(left[at + i], right[at + i], c, expectL[i], expectR[i]);
            peakA = std::max(peakA, byFrame.peakA);
            peakB = std::max(peakB, byFrame.peakB);
        }
        // Alternately in place and with the outputs crossed over the inputs.
        std::vector<float> l(left.begin() + at, left.begin() + at + n), r(right.begin() + at, right.begin() + at + n);
        if (k % 2 == 0) {
            byRun.processBlock(l.data(), r.data(), l.data(), r.data(), static_cast<int>(n), c);
        } else {
            const std::vector<float> inL = l, inR = r;
            std::copy(inL.begin(), inL.end(), r.begin());  // r now holds the left input
            std::copy(inR.begin(), inR.end(), l.begin());
            byRun.processBlock(r.data(), l.data(), l.data(), r.data(), static_cast<int>(n), c);
        }
        mismatches += std::memcmp(l.data(), expectL.data(), 4 * n) != 0 || std::memcmp(r.data(), expectR.data(), 4 * n) != 0;
        EXPECT_EQ(byRun.peakA, byFrame.peakA);
        EXPECT_EQ(byRun.runPeakA, peakA);
        EXPECT_EQ(byRun.runPeakB, peakB);
        at += n;
    }
    EXPECT_EQ(mismatches, 0);
}

// The fast sine against the library's, on speech at the ends of the drift
// and delay ranges: every sample within a millionth.
TEST(VocalDoubler, FastSineStaysWithinAMillionthOfTheLibrary) {
    constexpr double kRate = 48000.0;
    const std::vector<float>& voice = test::longVoiceSample(kRate);
    std::vector<DoublerControls> settings(4);
    settings[1].delayA = settings[1].delayB = 80.0;
    settings[1].driftA = settings[1].driftB = 6.0;
    settings[2].delayA = settings[2].delayB = 1.0;
    settings[2].driftA = settings[2].driftB = 6.0;
    settings[2].tone = 16000.0;
    settings[3].width = 0.0;
    settings[3].mix = 1.0;
    settings[3].levelA = settings[3].levelB = 0.0;
    for (size_t k = 0; k < settings.size(); ++k) {
        VocalDoubler plain = at(kRate);
        VocalDoubler fast = at(kRate);
        std::vector<float> pl(voice.size()), pr(voice.size()), fl(voice.size()), fr(voice.size());
        for (size_t pos = 0; pos < voice.size(); pos += 256) {
            const int n = static_cast<int>(std::min<size_t>(256, voice.size() - pos));
            const float* in = voice.data() + pos;
            plain.processBlockWith<PlainMath>(in, in, pl.data() + pos, pr.data() + pos, n, settings[k]);
            fast.processBlockWith<FastMath>(in, in, fl.data() + pos, fr.data() + pos, n, settings[k]);
        }
        double worst = 0.0;
        long differing = 0;
        for (size_t i = 0; i < voice.size(); ++i) {
            for (auto [p, f] : {std::pair{pl[i], fl[i]}, std::pair{pr[i], fr[i]}}) {
                differing += p != f;
                if (p != f) worst = std::max(worst, std::fabs(double(p) - f) / std::fabs(double(p)));
            }
        }
        std::printf("setting %zu: %ld samples differ, worst relative difference %.3g\n", k, differing, worst);
        EXPECT_LE(worst, 1e-6) << "setting " << k;
    }
}

// --- Mended faults -------------------------------------------------------

// 48 kHz, Voice A typed as 31 ms (30/79 normalised): the wrapped read
// position w - s + L rounds to exactly L at w = 1488 and every lap after. The
// tap must read position 0 (the frame 1488 back) with fraction 0.
TEST(VocalDoublerFaults, AReadPositionRoundingToTheLineLengthReadsItsFirstSample) {
    constexpr double kRate = 48000.0;
    DoublerControls c = voicesApart();
    c.delayA = 1.0 + 79.0 * (30.0 / 79.0);
    const double s = c.delayA * kRate / 1000.0;
    ASSERT_EQ(1488.0 - s + 12004.0, 12004.0) << "the fixture no longer rounds to L";
    ASSERT_LT(1488.0 - s, 0.0);
    VocalDoubler d = at(kRate);
    const Taps taps = recordTaps(d, ramp(3 * 12004), c);
    for (int n : {1488, 1488 + 12004, 1488 + 2 * 12004}) {
        EXPECT_EQ(taps.a[static_cast<size_t>(n)], (n - 1488 + 1) * kRampStep) << "frame " << n;
    }
}

// A NaN sample enters as 0: the voices carry on as if the sample were
// silent, and at mix 0 its frame is 0 rather than NaN. Bypassed, the NaN is
// passed on raw, and still nothing of it stays in the line or the filters.
TEST(VocalDoublerFaults, NaNInputEntersAsSilence) {
    constexpr double kRate = 48000.0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> left = test::sine(220.0, kRate, 4800, 0.5);
    const std::vector<float> right = test::sine(330.0, kRate, 4800, 0.5);
    const struct {
        const char* name;
        double mix;
        bool bypassAtNaN;
    } rows[] = {{"mix 45 %", 0.45, false}, {"mix 0", 0.0, false}, {"bypassed", 0.45, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<float> spoiled = left;
        std::vector<float> silenced = left;
        spoiled[100] = nan;
        silenced[100] = 0.0f;
        DoublerControls c;
        c.mix = row.mix;
        VocalDoubler a = at(kRate);
        VocalDoubler b = at(kRate);
        Stereo withNaN{std::vector<float>(left.size()), std::vector<float>(left.size())};
        Stereo withZero = withNaN;
        for (size_t n = 0; n < left.size(); ++n) {
            DoublerControls frame = c;
            frame.bypass = row.bypassAtNaN && n == 100;
            a.process(spoiled[n], right[n], frame, withNaN.left[n], withNaN.right[n]);
            b.process(silenced[n], right[n], frame, withZero.left[n], withZero.right[n]);
        }
        EXPECT_TRUE(std::isfinite(a.toneA) && std::isfinite(a.toneB));
        for (size_t n = 0; n < left.size(); ++n) {
            if (n == 100 && row.bypassAtNaN) {
                EXPECT_TRUE(std::isnan(withNaN.left[n]));  // the raw input
                continue;
            }
            ASSERT_EQ(withNaN.left[n], withZero.left[n]) << "frame " << n;
            ASSERT_EQ(withNaN.right[n], withZero.right[n]) << "frame " << n;
        }
        if (row.mix == 0.0) {
            EXPECT_EQ(withNaN.left[100], 0.0f);
        }
    }
}

// Bypassed, the raw input comes out and everything behind it keeps moving:
// on leaving bypass the output is what it would have been without it.
TEST(VocalDoublerFaults, BypassPassesTheRawInputWhileTheVoicesRunOn) {
    constexpr double kRate = 44100.0;
    const std::vector<float> in = test::noise(8820, 9u, 0.5);
    DoublerControls c;
    VocalDoubler bypassed = at(kRate);
    VocalDoubler plain = at(kRate);
    for (size_t n = 0; n < in.size(); ++n) {
        DoublerControls frame = c;
        frame.bypass = n < 4410;
        const float x = n == 7 ? 9.5f : in[n];
        const float y = 0.5f * in[in.size() - 1 - n];
        float l = 0, r = 0, pl = 0, pr = 0;
        bypassed.process(x, y, frame, l, r);
        plain.process(x, y, c, pl, pr);
        if (frame.bypass) {
            ASSERT_EQ(l, x) << n;
            ASSERT_EQ(r, y) << n;
        } else {
            ASSERT_EQ(l, pl) << n;
            ASSERT_EQ(r, pr) << n;
        }
        ASSERT_EQ(bypassed.peakA, plain.peakA) << n;  // the voice meters follow the voices
        ASSERT_EQ(bypassed.writeIndex, plain.writeIndex) << n;
    }
    EXPECT_GT(bypassed.peakA, 0.0);
}

}  // namespace
}  // namespace zantrel::vocal_doubler_test
