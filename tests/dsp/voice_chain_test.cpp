#include "dsp/voice_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dsp/fast_math.h"
#include "dsp/math_constants.h"
#include "dsp/voice_chain_parts.h"
#include "tests/support/sample_rate.h"
#include "tests/support/signals.h"
#include "tests/support/sox.h"
#include "tests/support/voice_sample.h"

namespace zantrel::voice_chain_test {
namespace {

using test::kRate;
using Signal = std::vector<float>;

// Every stage but the high-pass transparent: no de-essing, flat presence,
// ratio 1 (no reduction), 0 dB out, all wet.
Controls plain(double highPassHz = 80.0) {
    Controls c;
    c.highPass = highPassHz;
    c.deEss = 0.0;
    c.ratio = 1.0;
    c.presence = 0.0;
    c.output = 0.0;
    c.mix = 1.0;
    return c;
}

VoiceChain at(double rate) {
    VoiceChain chain;
    chain.reset(rate);
    return chain;
}

Signal run(VoiceChain& chain, const Signal& in, const Controls& c) {
    Signal out(in.size());
    for (size_t n = 0; n < in.size(); ++n) out[n] = chain.process(in[n], c);
    return out;
}

double stepFor(double hz, double rate) { return 1.0 - std::exp(-kTwoPi * hz / rate); }

std::complex<double> onePoleLowPass(double cutoffHz, double hz, double rate) {
    const double a = stepFor(cutoffHz, rate);
    return a / (1.0 - (1.0 - a) * std::polar(1.0, -kTwoPi * hz / rate));
}

double gainDb(const Signal& out, const Signal& in, double hz, int from) {
    return 20.0 * std::log10(test::goertzelMagnitude(out, hz, kRate, from) / test::goertzelMagnitude(in, hz, kRate, from));
}

double worstDifference(const Signal& a, const std::vector<double>& b) {
    double worst = 0.0;
    for (size_t n = 0; n < a.size(); ++n) worst = std::max(worst, std::fabs(a[n] - b[n]));
    return worst;
}

// The signal less sox's single-pole low-pass of it: an independent one-pole
// high-pass of the form the chain uses.
std::vector<double> soxHighPass(const Signal& in, double hz) {
    const auto low = test::soxEffect(in, kRate, "lowpass -1 " + std::to_string(hz));
    EXPECT_TRUE(low) << "sox is needed (scripts/setup.sh installs it)";
    std::vector<double> out(in.size(), 0.0);
    for (size_t n = 0; low && n < in.size(); ++n) out[n] = double(in[n]) - (*low)[n];
    return out;
}

Signal toFloat(const std::vector<double>& x) { return Signal(x.begin(), x.end()); }

TEST(VoiceChain, ResetClampsTheRateAndClearsTheState) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double rate;
        double clamped;
    } rows[] = {{44100.0, 44100.0}, {8000.0, 8000.0},  {384000.0, 384000.0},
                  {4000.0, 8000.0},   {768000.0, 384000.0}, {kNaN, 8000.0}, {-1.0, 8000.0}};
    for (const auto& row : rows) {
        VoiceChain chain = at(48000.0);
        run(chain, test::noise(1000, 1u, 0.9), Controls{});
        chain.reset(row.rate);
        EXPECT_EQ(chain.sampleRate, row.clamped) << row.rate;
        EXPECT_EQ(chain.highPassState, 0.0);
        EXPECT_EQ(chain.deEssState, 0.0);
        EXPECT_EQ(chain.presenceState, 0.0);
        EXPECT_EQ(chain.envelope, 0.0);
        EXPECT_EQ(chain.gainReduction, 0.0);
        // and every coefficient made for that rate is a number
        const Signal out = run(chain, test::noise(1000, 2u, 0.9), Controls{});
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return std::isfinite(v); })) << row.rate;
    }
    // Before any reset it runs at 44100 Hz.
    VoiceChain unset;
    VoiceChain reset44k = at(44100.0);
    const Signal in = test::noise(2000, 3u, 0.9);
    EXPECT_EQ(run(unset, in, Controls{}), run(reset44k, in, Controls{}));
}

// With every other stage transparent the chain is the one-pole high-pass
// s - lowpass(s): sine gains against the analytic response, and noise
// against sox's single-pole low-pass subtracted from the input.
TEST(VoiceChain, HighPassIsAOnePoleAtItsCutOff) {
    for (double cutoff : {20.0, 80.0, 320.0}) {
        SCOPED_TRACE(testing::Message() << cutoff << " Hz");
        for (double hz : {cutoff / 4, cutoff, cutoff * 4, 3000.0}) {
            const Signal in = test::sine(hz, kRate, 96000, 0.5);
            VoiceChain chain = at(kRate);
            const double want = std::abs(1.0 - onePoleLowPass(cutoff, hz, kRate));
            EXPECT_NEAR(gainDb(run(chain, in, plain(cutoff)), in, hz, 48000), 20.0 * std::log10(want), 0.01) << hz;
        }
        const Signal noise = test::noise(9600, 7u, 0.4);
        VoiceChain chain = at(kRate);
        EXPECT_LT(worstDifference(run(chain, noise, plain(cutoff)), soxHighPass(noise, cutoff)), 2e-7);
    }
}

TEST(VoiceChain, SteadyInputDecaysToSilenceAndSilenceStaysSilent) {
    VoiceChain chain = at(kRate);
    const Signal dc = run(chain, Signal(48000, 0.5f), Controls{});
    EXPECT_LT(std::fabs(dc.back()), 1e-6);
    VoiceChain quiet = at(kRate);
    Controls c;
    c.threshold = -60.0;
    c.ratio = 12.0;
    const Signal out = run(quiet, Signal(4800, 0.0f), c);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(quiet.gainReduction, 0.0);  // the detector's -180 dB floor is below any threshold
}

// The de-esser against a reference built from independent parts: sox's
// high-pass and its single-pole split at 4.8 kHz, then the upper band's gain
// law written out here. Below the split a loud voice passes untouched; a
// loud sibilant band is pulled down, by at most 14 dB (a factor of 5).
TEST(VoiceChain, DeEsserSplitsAt48kHzAndTamesALoudUpperBand) {
    const struct {
        double hz;
        double amplitude;
        double amount;
        bool tamed;
    } rows[] = {
        {200.0, 0.8, 1.0, false},  {1000.0, 0.1, 1.0, false}, {7000.0, 0.03, 1.0, false},
        {7000.0, 0.3, 1.0, true},  {7000.0, 0.3, 0.5, true},  {7000.0, 4.0, 1.0, true},
        {4800.0, 0.5, 1.0, true},  {12000.0, 0.5, 1.0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.hz << " Hz at " << row.amplitude << ", amount " << row.amount);
        const Signal in = test::sine(row.hz, kRate, 9600, row.amplitude);
        Controls c = plain(80.0);
        c.deEss = row.amount;
        VoiceChain chain = at(kRate);
        const Signal out = run(chain, in, c);

        // sox clips at full scale: the high-pass is linear, so scale around it.
        const double scale = row.amplitude > 0.9 ? 8.0 : 1.0;
        Signal scaled(in.size());
        for (size_t n = 0; n < in.size(); ++n) scaled[n] = static_cast<float>(in[n] / scale);
        std::vector<double> h = soxHighPass(scaled, 80.0);
        const auto low = test::soxEffect(toFloat(h), kRate, "lowpass -1 4800");
        ASSERT_TRUE(low);
        std::vector<double> want(in.size());
        for (size_t n = 0; n < in.size(); ++n) {
            h[n] *= scale;
            const double lowBand = (*low)[n] * scale;
            const double u = h[n] - lowBand;
            const double m = std::fabs(u);
            const double g = m <= 0.035 ? 1.0 : std::max(0.035 / m, 0.2);
            want[n] = lowBand + u * (1.0 - row.amount * (1.0 - g));
        }
        EXPECT_LT(worstDifference(out, want), 2e-6 * scale);
        VoiceChain undeEssed = at(kRate);
        const Signal untouched = run(undeEssed, in, plain(80.0));
        if (row.tamed) {
            EXPECT_GT(gainDb(untouched, out, row.hz, 4800), 1.0);  // the tone lost at least 1 dB
        } else {
            EXPECT_EQ(out, untouched);
        }
    }
}

// The shelf lifts or cuts what lies above its 2.6 kHz split by Presence:
// sine gains against |g + (1 - g) * lowpass| times the high-pass, and noise
// against g * y + (1 - g) * sox's low-pass of y, y being the high-passed input.
TEST(VoiceChain, PresenceShelfScalesWhatLiesAbove26kHz) {
    for (double presenceDb : {-12.0, 6.0, 12.0}) {
        SCOPED_TRACE(testing::Message() << presenceDb << " dB");
        Controls c = plain(20.0);
        c.presence = presenceDb;
        const double g = std::pow(10.0, presenceDb / 20.0);
        for (double hz : {300.0, 1300.0, 2600.0, 5200.0, 15000.0}) {
            const Signal in = test::sine(hz, kRate, 19200, 0.05);
            VoiceChain chain = at(kRate);
            const std::complex<double> low = onePoleLowPass(2600.0, hz, kRate);
            const double want = std::abs((g + (1.0 - g) * low) * (1.0 - onePoleLowPass(20.0, hz, kRate)));
            EXPECT_NEAR(gainDb(run(chain, in, c), in, hz, 9600), 20.0 * std::log10(want), 0.01) << hz;
        }
        const Signal noise = test::noise(9600, 8u, 0.05);
        const std::vector<double> y = soxHighPass(noise, 20.0);
        const auto lowY = test::soxEffect(toFloat(y), kRate, "lowpass -1 2600");
        ASSERT_TRUE(lowY);
        std::vector<double> want(y.size());
        for (size_t n = 0; n < y.size(); ++n) want[n] = g * y[n] + (1.0 - g) * (*lowY)[n];
        VoiceChain chain = at(kRate);
        EXPECT_LT(worstDifference(run(chain, noise, c), want), 5e-7);
    }
}

// A +A, -A, ... square at Nyquist leaves the 320 Hz high-pass as a constant
// |z| = A * 2(1 - a)/(2 - a) and passes a flat presence stage, so the
// detector settles on it exactly: the static curve, knee and all.
TEST(VoiceChain, CompressorFollowsAHardKneeStaticCurve) {
    const double a = stepFor(320.0, kRate);
    const double throughHighPass = 2.0 * (1.0 - a) / (2.0 - a);
    const struct {
        double thresholdDb;
        double ratio;
        double levelDb;  // of z
        double reductionDb;
    } rows[] = {
        {-18.0, 3.0, -30.0, 0.0},     {-18.0, 3.0, -18.5, 0.0},   {-18.0, 3.0, -17.5, 0.5 * 2.0 / 3.0},
        {-18.0, 3.0, -6.0, 8.0},      {-30.0, 12.0, -18.0, 11.0}, {-40.0, 1.0, -6.0, 0.0},
        {-60.0, 2.0, -12.0, 24.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.levelDb << " dB into " << row.thresholdDb << " dB at " << row.ratio << ":1");
        Controls c = plain(320.0);
        c.threshold = row.thresholdDb;
        c.ratio = row.ratio;
        c.attack = 0.1;
        c.release = 10.0;  // lets go of the high-pass's first overshoot within the run
        const float amplitude = static_cast<float>(std::pow(10.0, row.levelDb / 20.0) / throughHighPass);
        Signal in(9600);
        for (size_t n = 0; n < in.size(); ++n) in[n] = n % 2 == 0 ? amplitude : -amplitude;
        VoiceChain chain = at(kRate);
        const Signal out = run(chain, in, c);
        EXPECT_NEAR(chain.gainReduction, row.reductionDb, 1e-4);
        const double outDb = 20.0 * std::log10(std::fabs(double(out.back())));
        const double wantDb = row.levelDb - row.reductionDb;
        EXPECT_NEAR(outDb, wantDb, 1e-4);
        if (row.levelDb > row.thresholdDb && row.ratio > 1.0) {
            EXPECT_NEAR(outDb, row.thresholdDb + (row.levelDb - row.thresholdDb) / row.ratio, 1e-4);
        }
    }
}

// The detector reaches 1 - 1/e of a step up after the attack time and falls
// to 1/e of it after the release time (in samples: time * rate / 1000).
TEST(VoiceChain, DetectorAttackAndReleaseAreTimeConstants) {
    const struct {
        double rate;
        double attackMs;
        double releaseMs;
        double attackSamples;
    } rows[] = {
        {48000.0, 10.0, 100.0, 480.0}, {44100.0, 0.1, 10.0, 4.41}, {96000.0, 100.1, 510.0, 9609.6},
        {44100.0, 0.05, 10.0, 4.41},  // below 0.1 ms the detector uses 0.1 ms
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.rate << " Hz, " << row.attackMs << "/" << row.releaseMs << " ms");
        const double attackStep = dynamics::envelopeStepForTime(row.attackMs, row.rate);
        const double releaseStep = dynamics::envelopeStepForTime(row.releaseMs, row.rate);
        double envelope = 0.0;
        auto samplesToCross = [&](double z, double target, bool rising) {
            for (int n = 1; n < 1000000; ++n) {
                const double before = envelope;
                voice::compressorReduction(envelope, z, attackStep, releaseStep, -18.0, 3.0);
                if (rising ? envelope >= target : envelope <= target) {
                    return n - 1 + (target - before) / (envelope - before);  // crossing between samples
                }
            }
            return -1.0;
        };
        const double rise = samplesToCross(0.5, 0.5 * (1.0 - std::exp(-1.0)), true);
        EXPECT_NEAR(rise, row.attackSamples, 0.05);
        for (int n = 0; n < 200000; ++n) voice::compressorReduction(envelope, 0.5, attackStep, releaseStep, -18.0, 3.0);
        const double fall = samplesToCross(0.0, 0.5 * std::exp(-1.0), false);
        EXPECT_NEAR(fall, row.releaseMs * row.rate / 1000.0, 0.05);
    }
}

// sox's compand follows the level with the same one-pole attack and release
// and applies a hard-knee curve given as points in dB, so, fed the high-passed
// signal (sox's own, as above), it is an independent compressor: on noise that
// drops by 26 dB and rises again, attack, release, static curve and output
// gain all show. The dry share is then blended in as the mix says.
TEST(VoiceChain, CompressorAndOutputGainMatchSoxCompand) {
    const struct {
        double thresholdDb, ratio, attackMs, releaseMs, outputDb, mix;
        double soxAttackMs;  // below 0.1 ms the chain's detector uses 0.1 ms
    } rows[] = {
        {-18.0, 3.0, 10.0, 100.0, 0.0, 1.0, 10.0},   {-30.0, 12.0, 0.1, 10.0, 3.0, 1.0, 0.1},
        {-40.0, 2.0, 1.0, 510.0, -6.0, 0.5, 1.0},    {-12.0, 1.5, 0.05, 50.0, 0.0, 0.3, 0.1},
        {-24.0, 1.0, 5.0, 200.0, -3.0, 1.0, 5.0},
    };
    Signal in = test::noise(14400, 21u, 0.4);
    for (size_t n = 4800; n < 9600; ++n) in[n] *= 0.05f;
    const std::vector<double> z = soxHighPass(in, 80.0);
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.thresholdDb << " dB, " << row.ratio << ":1, " << row.attackMs << "/"
                                        << row.releaseMs << " ms, " << row.outputDb << " dB, mix " << row.mix);
        Controls c = plain(80.0);
        c.threshold = row.thresholdDb;
        c.ratio = row.ratio;
        c.attack = row.attackMs;
        c.release = row.releaseMs;
        c.output = row.outputDb;
        c.mix = row.mix;
        VoiceChain chain = at(kRate);
        const Signal out = run(chain, in, c);

        const double t = row.thresholdDb;
        char effect[160];
        // Points: unity up to the threshold, then 1/ratio of each dB over it;
        // the gain is the output gain, the detector starts from silence.
        std::snprintf(effect, sizeof effect, "compand %g,%g -200,-200,%g,%g,0,%g %g -200", row.soxAttackMs / 1000.0,
                      row.releaseMs / 1000.0, t, t, t - t / row.ratio, row.outputDb);
        const auto wet = test::soxEffect(toFloat(z), kRate, effect);
        ASSERT_TRUE(wet) << effect;
        std::vector<double> want(in.size());
        for (size_t n = 0; n < in.size(); ++n) want[n] = (1.0 - row.mix) * in[n] + row.mix * (*wet)[n];
        EXPECT_LT(worstDifference(out, want), 1e-4);  // the reference passes through 32-bit floats
        if (row.ratio > 1.0) {
            EXPECT_GT(chain.gainReduction, 0.0);  // the curve was reached, not only the unity part
        }
    }
}

// Output gain applies to the wet part only; mix blends it with the clamped
// input: |(1 - m) + m * G * H(f)| at a tone, H the high-pass and flat shelf.
TEST(VoiceChain, OutputGainAndMixBlendWetWithTheClampedInput) {
    const double hz = 100.0;
    const std::complex<double> h = 1.0 - onePoleLowPass(80.0, hz, kRate);
    const Signal in = test::sine(hz, kRate, 48000, 0.2);
    for (double outputDb : {-24.0, 0.0, 6.0, 24.0}) {
        for (double mix : {0.0, 0.3, 1.0}) {
            Controls c = plain(80.0);
            c.output = outputDb;
            c.mix = mix;
            VoiceChain chain = at(kRate);
            const double want = std::abs((1.0 - mix) + mix * std::pow(10.0, outputDb / 20.0) * h);
            EXPECT_NEAR(gainDb(run(chain, in, c), in, hz, 24000), 20.0 * std::log10(want), 0.01)
                << outputDb << " dB, mix " << mix;
        }
    }
    // Mix 0: the clamped input, whatever else is set.
    Controls loud;
    loud.mix = 0.0;
    loud.output = 24.0;
    loud.presence = 12.0;
    loud.deEss = 1.0;
    loud.threshold = -60.0;
    loud.ratio = 12.0;
    VoiceChain chain = at(kRate);
    EXPECT_EQ(run(chain, {0.25f, 9.5f, -100.0f, -0.5f}, loud), (Signal{0.25f, 8.0f, -8.0f, -0.5f}));
}

// The Part's algorithm written out plainly, every coefficient computed every
// sample, with the mended fault: the chain's cached coefficients must give
// the same bits.
struct PlainChain {
    double sr, hp = 0, de = 0, pr = 0, env = 0, gr = 0;

    float process(float x, const Controls& c) {
        if (c.bypass) {
            gr = 0.0;
            return x;
        }
        const double s = std::clamp(std::isnan(x) ? 0.0 : double(x), -8.0, 8.0);
        hp += (1 - std::exp(-kTwoPi * c.highPass / sr)) * (s - hp);
        const double h = s - hp;
        de += (1 - std::exp(-30159.289474462013 / sr)) * (h - de);
        const double u = h - de;
        const double m = std::fabs(u);
        const double g = m <= 0.035 ? 1.0 : std::max(0.035 / m, 0.2);
        const double y = de + u * (1 - c.deEss * (1 - g));
        pr += (1 - std::exp(-16336.281798666923 / sr)) * (y - pr);
        const double z = pr + (y - pr) * std::pow(10.0, c.presence / 20);
        const double l = std::fabs(z);
        const double t = std::max(l > env ? c.attack : c.release, 0.1);
        env += (1 - std::exp(-1 / (sr * t * 0.001))) * (l - env);
        const double over = 20 * std::log10(std::max(env, 1e-9)) - c.threshold;
        gr = over > 0 ? (1 - 1 / c.ratio) * over : 0.0;
        const double out = s * (1 - c.mix) + c.mix * z * std::pow(10.0, (c.output - gr) / 20);
        return static_cast<float>(std::clamp(out, -8.0, 8.0));
    }
};

TEST(VoiceChain, GivesThePlainPerSampleComputationBitForBit) {
    const Signal in = test::noise(48000, 5u, 1.5);
    VoiceChain chain = at(kRate);
    PlainChain reference{kRate};
    Controls c;
    long mismatches = 0;
    for (size_t n = 0; n < in.size(); ++n) {
        if (n % 480 == 0) {  // new controls every block, some unchanged
            const double k = static_cast<double>(n / 480);
            c.highPass = 20.0 + std::fmod(k * 37.0, 300.0);
            c.deEss = std::fmod(k * 0.17, 1.0);
            c.threshold = -std::fmod(k * 7.0, 60.0);
            c.ratio = 1.0 + std::fmod(k * 1.3, 11.0);
            c.attack = n % 960 == 0 ? 0.1 + std::fmod(k * 9.1, 100.0) : c.attack;
            c.release = 10.0 + std::fmod(k * 51.0, 500.0);
            c.presence = std::fmod(k * 2.3, 24.0) - 12.0;
            c.output = std::fmod(k * 4.7, 48.0) - 24.0;
            c.mix = std::fmod(k * 0.31, 1.0);
            c.bypass = n % 9600 == 0;
        }
        const float a = chain.process(in[n], c);
        const float b = reference.process(in[n], c);
        mismatches += std::memcmp(&a, &b, 4) != 0 || chain.gainReduction != reference.gr;
    }
    EXPECT_EQ(mismatches, 0);
}

// Runs of any length, in place, give the bits of one sample at a time with
// the library's logarithm, and within a millionth of them with the fast one
// (the reduction too), through NaN, huge inputs, bypass and moving controls.
TEST(VoiceChain, RunsOfSamplesKeepThePerSampleComputation) {
    Signal in = test::noise(48000, 8u, 1.2);
    in[77] = std::numeric_limits<float>::quiet_NaN();
    in[5000] = 1e30f;
    const int runs[] = {1, 7, 256, 300, 1000, 255, 2};
    VoiceChain bySample = at(kRate);
    VoiceChain plainRuns = at(kRate);
    VoiceChain fastRuns = at(kRate);
    Controls c;
    size_t at = 0;
    long plainMismatches = 0;
    double worstSample = 0.0;
    double worstReduction = 0.0;
    for (int k = 0; at < in.size(); ++k) {
        const size_t n = std::min<size_t>(static_cast<size_t>(runs[k % 7]), in.size() - at);
        c.threshold = -std::fmod(k * 7.0, 60.0);
        c.ratio = 1.0 + std::fmod(k * 1.3, 11.0);
        c.output = std::fmod(k * 4.7, 48.0) - 24.0;
        c.mix = std::fmod(k * 0.31, 1.0);
        c.deEss = std::fmod(k * 0.17, 1.0);
        c.bypass = k % 13 == 5;
        Signal expected(n);
        double peak = 0.0;
        for (size_t i = 0; i < n; ++i) {
            expected[i] = bySample.process(in[at + i], c);
            peak = std::max(peak, bySample.gainReduction);
        }
        Signal plain(in.begin() + at, in.begin() + at + n);
        plainRuns.processBlockWith<PlainMath>(plain.data(), plain.data(), static_cast<int>(n), c);  // in place
        Signal fast(n);
        fastRuns.processBlock(in.data() + at, fast.data(), static_cast<int>(n), c);
        plainMismatches += std::memcmp(plain.data(), expected.data(), 4 * n) != 0 ||
                           plainRuns.gainReduction != bySample.gainReduction || plainRuns.runPeakReduction != peak;
        for (size_t i = 0; i < n; ++i) {
            if (fast[i] != expected[i]) {
                worstSample = std::max(worstSample, std::fabs(double(fast[i]) - expected[i]) / std::fabs(double(expected[i])));
            }
        }
        if (fastRuns.runPeakReduction != peak) {
            worstReduction = std::max(worstReduction, std::fabs(fastRuns.runPeakReduction - peak) / peak);
        }
        at += n;
    }
    EXPECT_EQ(plainMismatches, 0);
    EXPECT_LE(worstSample, 1e-6);
    EXPECT_LE(worstReduction, 1e-6);
}

// The fast forms against the library's on speech, at the defaults and with
// the compressor working hard: every sample within a millionth.
TEST(VoiceChain, FastFormsStayWithinAMillionthOnSpeech) {
    const Signal& voice = test::longVoiceSample(kRate);
    std::vector<Controls> settings(3);
    settings[1].threshold = -60.0;
    settings[1].ratio = 12.0;
    settings[1].output = 24.0;
    settings[1].attack = 0.1;
    settings[2].threshold = -30.0;
    settings[2].mix = 0.5;
    settings[2].deEss = 1.0;
    settings[2].presence = 12.0;
    for (size_t k = 0; k < settings.size(); ++k) {
        VoiceChain plain = at(kRate);
        VoiceChain fast = at(kRate);
        Signal p(voice.size()), f(voice.size());
        for (size_t pos = 0; pos < voice.size(); pos += 256) {
            const int n = static_cast<int>(std::min<size_t>(256, voice.size() - pos));
            plain.processBlockWith<PlainMath>(voice.data() + pos, p.data() + pos, n, settings[k]);
            fast.processBlock(voice.data() + pos, f.data() + pos, n, settings[k]);
        }
        double worst = 0.0;
        long differing = 0;
        for (size_t i = 0; i < voice.size(); ++i) {
            if (p[i] == f[i]) continue;
            ++differing;
            worst = std::max(worst, std::fabs(double(p[i]) - f[i]) / std::fabs(double(p[i])));
        }
        std::printf("setting %zu: %ld samples differ, worst relative difference %.3g\n", k, differing, worst);
        EXPECT_LE(worst, 1e-6) << "setting " << k;
    }
}

// --- Mended faults -------------------------------------------------------

// A NaN sample enters as silence: every later sample, and the reduction, is
// what the same input with a 0 there gives, and with mix 0 the sample itself
// comes out as 0, not NaN.
TEST(VoiceChainFaults, NaNInputEntersAsSilence) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (double mix : {1.0, 0.5, 0.0}) {
        SCOPED_TRACE(testing::Message() << "mix " << mix);
        Signal spoiled = test::sine(1000.0, kRate, 4800, 0.5);
        Signal silenced = spoiled;
        spoiled[100] = nan;
        silenced[100] = 0.0f;
        Controls c;
        c.mix = mix;
        VoiceChain a = at(kRate);
        VoiceChain b = at(kRate);
        for (size_t n = 0; n < spoiled.size(); ++n) {
            ASSERT_EQ(a.process(spoiled[n], c), b.process(silenced[n], c)) << n;
            ASSERT_EQ(a.gainReduction, b.gainReduction) << n;
        }
        EXPECT_GT(a.gainReduction, 0.0);
    }
}

// Bypassed, the raw sample comes out, the reduction reads 0 and every state
// stays as it was; leaving bypass carries on from there.
TEST(VoiceChainFaults, BypassPassesTheRawInputAndFreezesTheState) {
    VoiceChain chain = at(kRate);
    const Signal voice = test::sine(1000.0, kRate, 960, 0.5);
    run(chain, voice, Controls{});
    const VoiceChain before = chain;
    Controls bypassed;
    bypassed.bypass = true;
    for (float x : {9.5f, std::numeric_limits<float>::quiet_NaN(), -1e30f, 0.25f}) {
        const float y = chain.process(x, bypassed);
        EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0);
        EXPECT_EQ(chain.gainReduction, 0.0);
    }
    EXPECT_EQ(chain.highPassState, before.highPassState);
    EXPECT_EQ(chain.deEssState, before.deEssState);
    EXPECT_EQ(chain.presenceState, before.presenceState);
    EXPECT_EQ(chain.envelope, before.envelope);
    VoiceChain unbypassed = before;
    EXPECT_EQ(run(chain, voice, Controls{}), run(unbypassed, voice, Controls{}));
}

}  // namespace
}  // namespace zantrel::voice_chain_test
