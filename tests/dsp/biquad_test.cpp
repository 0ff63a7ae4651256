#include "dsp/biquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/signals.h"

namespace zantrel {
namespace {

using Design = std::function<BiquadCoefficients(double sampleRate)>;

// Magnitudes the cookbook designs have by construction: a Butterworth pass
// filter is -3.01 dB at its corner, a slope-1 shelf is at half its gain at
// its frequency and at full gain far inside the shelf, a bell reaches its
// gain at the centre and a band pass 0 dB there.
TEST(BiquadDesigns, AnalyticResponseAtTheCharacteristicFrequencies) {
    // Each case holds its design as a function of the sample rate, so one table is checked at each
    // of the rates in the loop below.
    struct Case {
        const char* what;
        Design design;
        double frequencyHz;
        double expectedDb;
        double toleranceDb;
    };
    // About -3.0103 dB, the magnitude sqrt(0.5) a Butterworth pass filter has at its corner.
    const double halfPower = 20.0 * std::log10(std::sqrt(0.5));
    const std::vector<Case> cases = {
        {"high pass corner", [](double r) { return designHighPass(1000, r); }, 1000, halfPower, 1e-6},
        {"high pass 75 Hz corner", [](double r) { return designHighPass(75, r); }, 75, halfPower, 1e-6},
        {"high pass far below", [](double r) { return designHighPass(1000, r); }, 10, -80.0, 0.1},
        {"low pass corner", [](double r) { return designLowPass(2800, r); }, 2800, halfPower, 1e-6},
        {"low pass octave above", [](double r) { return designLowPass(1000, r); }, 2000, -12.3, 0.3},
        {"low shelf +6 at frequency", [](double r) { return designLowShelf(160, 6, r); }, 160, 3.0, 1e-6},
        {"low shelf -12 at frequency", [](double r) { return designLowShelf(300, -12, r); }, 300, -6.0, 1e-6},
        {"low shelf +6 near DC", [](double r) { return designLowShelf(160, 6, r); }, 2, 6.0, 1e-3},
        {"low shelf +6 far above", [](double r) { return designLowShelf(160, 6, r); }, 16000, 0.0, 1e-3},
        {"high shelf +9 at frequency", [](double r) { return designHighShelf(8500, 9, r); }, 8500, 4.5, 1e-6},
        {"high shelf -18 far below", [](double r) { return designHighShelf(8500, -18, r); }, 50, 0.0, 1e-3},
        {"bell +12 at centre", [](double r) { return designBell(1700, 12, 1, r); }, 1700, 12.0, 1e-6},
        {"bell -18 narrow at centre", [](double r) { return designBell(3000, -18, 8, r); }, 3000, -18.0, 1e-6},
        {"bell +6 far away", [](double r) { return designBell(1700, 6, 4, r); }, 40, 0.0, 1e-3},
        {"bell floors its quality", [](double r) { return designBell(1700, 6, 0.0, r); }, 1700, 6.0, 1e-6},
        {"band pass at centre", [](double r) { return designBandPass(1300, 0.85, r); }, 1300, 0.0, 1e-6},
        {"band pass narrow at centre", [](double r) { return designBandPass(500, 8, r); }, 500, 0.0, 1e-6},
    };
    // The 1e-6 cases sit on the design frequency itself, which a prewarped bilinear design maps
    // exactly at any rate; cases away from it, such as the octave-above low pass, get looser
    // tolerances because their values move with the rate.
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        for (const Case& c : cases) {
            const double db = biquadMagnitudeDb(c.design(rate), c.frequencyHz, rate);
            EXPECT_NEAR(db, c.expectedDb, c.toleranceDb) << c.what << " at " << rate << " Hz";
        }
    }
}

// Coefficients of the bilinear transform, prewarped at the design frequency,
// of the analogue prototype (B0 s^2 + B1 s + B2) / (A0 s^2 + A1 s + A2) with s
// normalised to that frequency: an independent route to the same designs.
BiquadCoefficients bilinear(double frequencyHz, double rate, double B0, double B1, double B2, double A0, double A1,
                            double A2) {
    // Prewarped frequency: substituting s = (1 - z^-1) / (k (1 + z^-1)) maps the normalised
    // analogue frequency 1 exactly onto frequencyHz; at a quarter of the rate, for example, k =
    // tan(pi/4) = 1.
    const double k = std::tan(M_PI * frequencyHz / rate);
    // Every coefficient is divided by the z^0 term of the denominator, so the returned a0 is 1 and
    // only five coefficients remain.
    const double d0 = A0 + A1 * k + A2 * k * k;
    // The z^0, z^-1 and z^-2 terms of the numerator, then the z^-1 and z^-2 terms of the
    // denominator, in the order b0, b1, b2, a1, a2.
    return {(B0 + B1 * k + B2 * k * k) / d0, (2.0 * B2 * k * k - 2.0 * B0) / d0, (B0 - B1 * k + B2 * k * k) / d0,
            (2.0 * A2 * k * k - 2.0 * A0) / d0, (A0 - A1 * k + A2 * k * k) / d0};
}

// Checks each of the five coefficients on its own, so a failure names the one that is off along
// with the case.
void expectCoefficientsNear(const BiquadCoefficients& got, const BiquadCoefficients& want, double tolerance,
                            const std::string& what) {
    EXPECT_NEAR(got.b0, want.b0, tolerance) << what;
    EXPECT_NEAR(got.b1, want.b1, tolerance) << what;
    EXPECT_NEAR(got.b2, want.b2, tolerance) << what;
    EXPECT_NEAR(got.a1, want.a1, tolerance) << what;
    EXPECT_NEAR(got.a2, want.a2, tolerance) << what;
}

TEST(BiquadDesigns, MatchTheBilinearTransformOfTheirPrototypes) {
    // About 1.41421356, so the pass filters' Q is near 0.7071; sox is given the same eight-decimal
    // Q in the impulse test below.
    const double invQ = 2.0 / 1.41421356;  // the pass filters' 1/Q, from 2Q kept at eight decimals
    for (double rate : {22050.0, 44100.0, 96000.0, 192000.0}) {
        for (double f : {40.0, 160.0, 1700.0, 8500.0}) {
            for (double gainDb : {-18.0, -3.0, 0.0, 7.5, 18.0}) {
                // a is the square root of the linear gain: 18 dB gives a = 10^0.45, about 2.818,
                // with a^2 about 7.94 as the full gain; 0 dB gives a = 1.
                const double a = std::pow(10.0, gainDb / 40.0);
                // Middle coefficient of the shelf prototypes, sqrt(a) / Q with 1/Q = sqrt(2) at
                // slope 1; at 0 dB it is sqrt(2).
                const double shelfS = std::sqrt(a) * std::sqrt(2.0);  // slope 1
                const std::string at = std::to_string(f) + " Hz, " + std::to_string(gainDb) + " dB, rate " +
                                       std::to_string(rate);
                // Low shelf prototype: at s = 0 the ratio is B2 / A2 = a^2, the full gain, and as
                // s grows it tends to B0 / A0 = 1.
                expectCoefficientsNear(designLowShelf(f, gainDb, rate),
                                       bilinear(f, rate, a, a * shelfS, a * a, a, shelfS, 1), 1e-9, "low shelf " + at);
                // The high shelf mirrors it: 1 at s = 0 and a^2 as s grows.
                expectCoefficientsNear(designHighShelf(f, gainDb, rate),
                                       bilinear(f, rate, a * a, a * shelfS, a, 1, shelfS, a), 1e-9,
                                       "high shelf " + at);
                for (double q : {0.2, 1.0, 8.0}) {
                    // Bell: at s = j the s^2 and constant terms cancel, leaving (a / q) / (1 / (a
                    // q)) = a^2 at the centre, and the ratio tends to 1 far from it.
                    expectCoefficientsNear(designBell(f, gainDb, q, rate),
                                           bilinear(f, rate, 1, a / q, 1, 1, 1 / (a * q), 1), 1e-9,
                                           "bell Q " + std::to_string(q) + " " + at);
                }
            }
            // Pass prototypes: s^2 over s^2 + s/Q + 1 for the high pass and 1 over the same for
            // the low pass, both of magnitude Q, about 0.7071, at s = j.
            expectCoefficientsNear(designHighPass(f, rate), bilinear(f, rate, 1, 0, 0, 1, invQ, 1), 1e-9, "high pass");
            expectCoefficientsNear(designLowPass(f, rate), bilinear(f, rate, 0, 0, 1, 1, invQ, 1), 1e-9, "low pass");
            for (double q : {0.3, 0.85, 8.0}) {
                // The band pass (s/q) / (s^2 + s/q + 1) is exactly 1 at s = j whatever q is, which
                // is the 0 dB centre the analytic test expects.
                expectCoefficientsNear(designBandPass(f, q, rate), bilinear(f, rate, 0, 1 / q, 0, 1, 1 / q, 1), 1e-9,
                                       "band pass");
            }
        }
    }
}

// The published worked values (seven decimals, so half a unit in the last
// place is the tolerance).
TEST(BiquadDesigns, WorkedCoefficientsAt44100) {
    const BiquadCoefficients hp = designHighPass(75, 44100);
    expectCoefficientsNear(hp, {0.9924726, -1.9849451, 0.9924726, -1.9848884, 0.9850018}, 5e-8, "high pass 75 Hz");
    // The high pass numerator is symmetric, and EXPECT_EQ requires b2 and b0 to be bit-identical,
    // not merely within the tolerance.
    EXPECT_EQ(hp.b2, hp.b0);
    const BiquadCoefficients shelf = designLowShelf(160, 6, 44100);
    expectCoefficientsNear(shelf, {1.0056103, -1.9726953, 0.9678092, -1.9728759, 0.9732388}, 5e-8,
                           "low shelf 160 Hz +6 dB");
}

TEST(BiquadDesigns, FrequencyGuard) {
    struct Case {
        double requestedHz;
        double rate;
        double designedHz;
    };
    // The cases show the guard's range: requests below 10 Hz, negative or NaN design at 10 Hz, and
    // requests above 0.45 of the rate design at 0.45 of it, so 16000 Hz at 22050 becomes 9922.5 Hz
    // and 1e9 at 96000 becomes 43200; 1700 at 44100 passes unchanged.
    for (const Case& c : {Case{5, 44100, 10}, Case{-300, 48000, 10}, Case{NAN, 48000, 10}, Case{10, 48000, 10},
                          Case{16000, 22050, 9922.5}, Case{30000, 48000, 21600}, Case{21600, 48000, 21600},
                          Case{1e9, 96000, 43200}, Case{1700, 44100, 1700}}) {
        // guardedOmega is 2 pi times the guarded frequency over the rate; EXPECT_DOUBLE_EQ allows
        // four units in the last place.
        EXPECT_DOUBLE_EQ(guardedOmega(c.requestedHz, c.rate), 6.283185307179586 * c.designedHz / c.rate)
            << c.requestedHz << " Hz at " << c.rate;
        // A design at the requested frequency must give exactly the coefficients designed at the
        // guarded one; b0 and a2 are taken as a sample of the set.
        const BiquadCoefficients got = designHighShelf(c.requestedHz, 6, c.rate);
        const BiquadCoefficients want = designHighShelf(c.designedHz, 6, c.rate);
        EXPECT_EQ(got.b0, want.b0) << c.requestedHz;
        EXPECT_EQ(got.a2, want.a2) << c.requestedHz;
    }
    // Exact equality with 2 pi times 10 written as a single literal, for the low clamp, is
    // stricter than the four-ulp check above.
    EXPECT_EQ(guardedOmega(5, 44100), 62.83185307179586 / 44100);
}

// Direct form I, the textbook difference equation: the transposed form must
// produce the same output from the same coefficients.
TEST(Biquad, RunsTheDifferenceEquation) {
    const BiquadCoefficients c = designBell(900, 9, 2, 48000);
    Biquad section;
    section.setCoefficients(c);
    const std::vector<float> x = test::noise(4000, 17);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t n = 0; n < x.size(); ++n) {
        const double y = c.b0 * x[n] + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        x2 = x1;
        x1 = x[n];
        y2 = y1;
        y1 = y;
        // ASSERT stops at the first sample that drifts past 1e-12, so the message points at where
        // the two forms part.
        ASSERT_NEAR(section.process(x[n]), y, 1e-12) << "sample " << n;
    }
}

TEST(Biquad, DefaultIsTheIdentityAndRedesignKeepsTheState) {
    Biquad section;
    // Unset coefficients pass each input through exactly, down to 1e-30.
    for (double x : {0.5, -1.25, 3.0, 1e-30}) EXPECT_EQ(section.process(x), x);

    Biquad a;
    Biquad b;
    a.setCoefficients(designLowPass(500, 48000));
    b.setCoefficients(designLowPass(500, 48000));
    // Both sections take the same 100-sample impulse response, so their state matches before b is
    // redesigned.
    for (int n = 0; n < 100; ++n) {
        a.process(n == 0 ? 1.0 : 0.0);
        b.process(n == 0 ? 1.0 : 0.0);
    }
    // Changing coefficients must leave z1 and z2 as they were; only clearState zeroes them.
    b.setCoefficients(designLowPass(2000, 48000));
    EXPECT_EQ(b.z1, a.z1);
    EXPECT_EQ(b.z2, a.z2);
    b.clearState();
    EXPECT_EQ(b.z1, 0.0);
    EXPECT_EQ(b.z2, 0.0);
    // With zero state and zero input the output is exactly 0.
    EXPECT_EQ(b.process(0.0), 0.0);
}

// A sine through a section settles to the amplitude the magnitude function
// promises.
TEST(Biquad, SteadyStateAmplitudeFollowsTheMagnitude) {
    const double rate = 48000;
    for (const BiquadCoefficients& c : {designHighPass(300, rate), designBell(2000, -9, 1.5, rate),
                                        designBandPass(1000, 2, rate), designHighShelf(6000, 12, rate)}) {
        for (double f : {150.0, 1000.0, 3000.0}) {
            Biquad section;
            section.setCoefficients(c);
            // Half a second of sine at amplitude 0.5; the Goertzel measurement starts at frame
            // 4800, after the transient.
            const std::vector<float> x = test::sine(f, rate, 24000, 0.5);
            std::vector<float> y(x.size());
            for (size_t n = 0; n < x.size(); ++n) y[n] = static_cast<float>(section.process(x[n]));
            // Dividing by the input amplitude gives the section's gain, and even after the output
            // was rounded to float it must agree with the magnitude function within 0.01 dB.
            const double measured = test::goertzelMagnitude(y, f, rate, 4800) / 0.5;
            EXPECT_NEAR(20 * std::log10(measured), biquadMagnitudeDb(c, f, rate), 0.01) << f << " Hz";
        }
    }
}

// --- The same designs run by sox on an impulse ------------------------------

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zantrel-biquad-XXXXXX").string();
        // mkdtemp fills the XXXXXX in place; on failure path_ stays empty, and soxFilter checks
        // for that.
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        // remove_all with an error_code does not throw, so a failed cleanup cannot escape the
        // destructor.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

bool writeFloats(const std::filesystem::path& file, const std::vector<float>& x) {
    std::ofstream out(file, std::ios::binary);
    // Raw float32 samples with no header; the result is false if the stream failed during the
    // write.
    out.write(reinterpret_cast<const char*>(x.data()), static_cast<std::streamsize>(x.size() * sizeof(float)));
    return static_cast<bool>(out);
}

std::vector<float> readFloats(const std::filesystem::path& file) {
    // Opened at the end so tellg gives the file size; the sample count drops any trailing partial
    // float, and a file that cannot be opened gives an empty vector.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::vector<float> x(static_cast<size_t>(in.tellg()) / sizeof(float));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(x.data()), static_cast<std::streamsize>(x.size() * sizeof(float)));
    return x;
}

// Runs one sox effect on a mono float signal; empty on failure.
std::vector<float> soxFilter(const std::vector<float>& x, int rate, const std::string& effect) {
    TempDir dir;
    if (dir.path().empty()) return {};
    const auto in = dir.path() / "in.raw";
    const auto out = dir.path() / "out.raw";
    if (!writeFloats(in, x)) return {};
    // -D turns off sox's dither and -V1 limits it to failure messages; the output keeps the
    // input's rate and channel count because only its type is given.
    const std::string command = "sox -D -V1 -t f32 -r " + std::to_string(rate) + " -c 1 '" + in.string() +
                                "' -t f32 '" + out.string() + "' " + effect;
    // A non-zero exit status, as when the effect is rejected, gives an empty result that the
    // caller's size check reports.
    if (std::system(command.c_str()) != 0) return {};
    return readFloats(out);
}

TEST(BiquadDesigns, MatchSoxOnAnImpulse) {
    // Stops this test at once if sox cannot be run.
    ASSERT_EQ(std::system("sox --version >/dev/null 2>&1"), 0) << "sox is needed as the reference filter";
    struct Case {
        std::string soxEffect;
        Design design;
    };
    // Each sox effect names the same design: -2 asks for the two-pole filters, 0.70710678q matches
    // the pass filters' Q, 1s is shelf slope 1 and a q suffix marks a quality factor.
    const std::vector<Case> cases = {
        {"highpass -2 75 0.70710678q", [](double r) { return designHighPass(75, r); }},
        {"highpass -2 1200 0.70710678q", [](double r) { return designHighPass(1200, r); }},
        {"lowpass -2 2800 0.70710678q", [](double r) { return designLowPass(2800, r); }},
        {"lowpass -2 9000 0.70710678q", [](double r) { return designLowPass(9000, r); }},
        {"bass 6 160 1s", [](double r) { return designLowShelf(160, 6, r); }},
        {"bass -15 450 1s", [](double r) { return designLowShelf(450, -15, r); }},
        {"treble 9 8500 1s", [](double r) { return designHighShelf(8500, 9, r); }},
        {"treble -12 3000 1s", [](double r) { return designHighShelf(3000, -12, r); }},
        {"equalizer 1700 1q 6", [](double r) { return designBell(1700, 6, 1, r); }},
        {"equalizer 400 6q -18", [](double r) { return designBell(400, -18, 6, r); }},
        {"equalizer 5000 0.3q 4", [](double r) { return designBell(5000, 4, 0.3, r); }},
        {"bandpass 1300 0.85q", [](double r) { return designBandPass(1300, 0.85, r); }},
        {"bandpass 600 4q", [](double r) { return designBandPass(600, 4, r); }},
    };
    const int frames = 2048;
    // Keeps every response inside sox's integer full scale; both outputs are
    // rounded to float on their own, so they may differ by one rounding step.
    const float height = 0.25f;
    // A 2048-frame impulse of height 0.25, so each output is the filter's impulse response scaled
    // down.
    const std::vector<float> x = test::impulse(frames, 0, height);
    for (int rate : {44100, 48000}) {
        for (const Case& c : cases) {
            const std::vector<float> reference = soxFilter(x, rate, c.soxEffect);
            // Also catches the empty result that any sox failure gives.
            ASSERT_EQ(reference.size(), x.size()) << "sox " << c.soxEffect;
            Biquad section;
            section.setCoefficients(c.design(rate));
            double worst = 0.0;
            int worstAt = 0;
            for (int n = 0; n < frames; ++n) {
                // Our output is rounded to float like sox's, then both are widened to double for
                // the difference.
                const float ours = static_cast<float>(section.process(x[static_cast<size_t>(n)]));
                const double diff = std::fabs(static_cast<double>(ours) - reference[static_cast<size_t>(n)]);
                if (diff > worst) {
                    worst = diff;
                    worstAt = n;
                }
            }
            // Reports the largest difference and the sample where it occurred.
            EXPECT_LT(worst, 6e-8) << c.soxEffect << " at " << rate << " Hz: worst difference at sample "
                                   << worstAt;
        }
    }
}

}  // namespace
}  // namespace zantrel

namespace zantrel {
namespace {

// The graphs' magnitude: the same response in another arrangement, and a
// floor under the denominator where a pole sits on the unit circle.
TEST(BiquadMagnitudeFloored, AgreesWithTheComplexResponseAndFloorsAPoleOnTheCircle) {
    const BiquadCoefficients designs[] = {designHighPass(200, 44100), designBell(1000, 9, 2, 44100),
                                          designHighShelf(8000, -12, 44100), designBandPass(3000, 0.3, 44100)};
    for (const BiquadCoefficients& c : designs) {
        for (double hz : {31.2, 440.0, 1000.0, 5000.0, 18000.0}) {
            const double plain = biquadMagnitude(c, hz, 44100);
            // The tolerance is relative: 1e-9 of the plain magnitude at each probe.
            EXPECT_NEAR(biquadMagnitudeFloored(c, hz, 44100), plain, 1e-9 * plain) << hz;
        }
    }
    // 1 - z^-1 over 1 - z^-1 ... with the pole at z = 1: the denominator is 0 at 0 Hz.
    const BiquadCoefficients pole{1, 0, 0, -1, 0};
    // At 0 Hz the numerator is 1 and the denominator 0, so the result is exactly the cap of 1e6
    // rather than a division by zero.
    EXPECT_EQ(biquadMagnitudeFloored(pole, 0, 44100), 1e6);
}

}  // namespace
}  // namespace zantrel
