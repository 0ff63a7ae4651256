/*
 * Tests FxReverb directly and through runEffect: when the first echo arrives, channel separation
 * at each width, decay time, the dry path, limits under extreme settings, line sizes across sample
 * rates, allocation during processing, reset, and independence from where lines keep their write
 * positions. Global operator new and delete are replaced with counting versions, so one test can
 * measure allocations around process and reset calls.
 */
#include "dsp/reverb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "dsp/fx_engine.h"
#include "dsp/fx_kind.h"
#include "tests/support/engine_run.h"
#include "tests/support/signals.h"

// Counting replacements of the global allocation functions, so a test can show
// that a stretch of code allocates nothing.
namespace {
// Only the total matters, so relaxed increments are enough.
std::atomic<long> allocationCount{0};
}

// Out of line: once inlined, GCC pairs the malloc in new with deletes elsewhere and warns.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request is made as one byte, so a null result from malloc always means failure
    // and becomes bad_alloc.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The array and sized forms forward to the two plain ones, so every allocation is counted once and
// every release reaches free.
[[gnu::noinline]] void* operator new[](std::size_t size) { return ::operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { ::operator delete(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }

namespace zantrel::reverb_test {
namespace {

// Positions in FxControls, in the same order as the aggregate initialisers of the extreme-settings
// test.
enum Row { predelayMs, roomSize, decaySeconds, dampingHz, diffusion, width, mix, outputDb };

FxControls defaults() { return test::defaultControls(FxKind::reverb); }

using Output = test::StereoSignal;
using test::runEffect;

int firstNonZero(const std::vector<float>& x) {
    for (size_t n = 0; n < x.size(); ++n) {
        if (x[n] != 0.0f) return static_cast<int>(n);
    }
    // An all-zero signal gives −1.
    return -1;
}

TEST(FxReverb, FirstEchoArrivesAfterPredelayPlusTheShortestComb) {
    // Shortest comb per side: left 0.0297 s, right 0.0307 s, times the room
    // scale 0.65 + 0.008 * size, truncated to samples.
    struct Case {
        double rate;
        double predelay;
        double room;
        bool leftInput;
        int expected;
    };
    // At 48000 Hz and room 55 the scale is 0.65 + 0.44 = 1.09. That gives 0.0297 × 1.09 × 48000 ≈
    // 1553.9, truncated to 1553 on the left, and 0.0307 × 1.09 × 48000 ≈ 1606.2, truncated to 1606
    // on the right. A 10 ms predelay adds 480, and room 0 gives 926.
    const Case cases[] = {
        {44100, 0, 55, true, 1427},        {44100, 10, 55, true, 441 + 1427}, {48000, 0, 55, true, 1553},
        {48000, 10, 55, true, 480 + 1553}, {48000, 10, 0, true, 480 + 926},   {48000, 0, 100, false, 2136},
        {48000, 10, 55, false, 480 + 1606},
    };
    for (const Case& k : cases) {
        FxControls c = defaults();
        c[predelayMs] = k.predelay;
        c[roomSize] = k.room;
        c[mix] = 100;
        // Full mix and full width leave only the wet signal, with each side fed by its own input.
        c[width] = 100;
        FxReverb r;
        r.reset(k.rate);
        const std::vector<float> pulse = test::impulse(4000);
        const std::vector<float> silence(4000, 0.0f);
        const Output out = k.leftInput ? runEffect(r, pulse, silence, c) : runEffect(r, silence, pulse, c);
        EXPECT_EQ(firstNonZero(k.leftInput ? out.left : out.right), k.expected)
            << k.rate << " Hz, predelay " << k.predelay << " ms, room " << k.room;
    }
}

TEST(FxReverb, FullWidthKeepsALeftImpulseOffTheRightChannel) {
    FxControls c = defaults();
    c[mix] = 100;
    c[width] = 100;
    FxReverb r;
    r.reset(48000);
    const Output out = runEffect(r, test::impulse(48000), std::vector<float>(48000, 0.0f), c);
    // The right input is silent, so anything above 1e-12 on the right would be leakage from the
    // left.
    EXPECT_LT(test::peak(out.right), 1e-12);
    EXPECT_GT(test::peak(out.left), 0.01);
}

TEST(FxReverb, ZeroWidthGivesIdenticalChannels) {
    FxControls c = defaults();
    c[width] = 0;
    c[mix] = 100;
    FxReverb r;
    r.reset(44100);
    const Output out = runEffect(r, test::noise(20000, 3, 0.5), test::noise(20000, 4, 0.5), c);
    EXPECT_EQ(out.left, out.right);
    // Different noise seeds on the two inputs make equal outputs depend on zero width alone. The
    // RMS check keeps silence from passing.
    EXPECT_GT(test::rms(out.left, 10000), 1e-3);
}

// Reverberation time from the Schroeder backward integral of the impulse
// response, fitted between -5 and -25 dB and extrapolated to 60 dB.
double reverbTimeSeconds(const std::vector<float>& response, double rate) {
    std::vector<double> energy(response.size() + 1, 0.0);
    // energy[n] holds the energy from n to the end. The extra zero element lets the backward loop
    // begin at the last sample, and n-- > 0 stops the unsigned index at 0.
    for (size_t n = response.size(); n-- > 0;) energy[n] = energy[n + 1] + double(response[n]) * response[n];
    auto crossing = [&](double db) {
        // The dB value divides by 10 because this is an energy ratio.
        const double level = energy[0] * std::pow(10.0, db / 10.0);
        for (size_t n = 0; n < response.size(); ++n) {
            if (energy[n] <= level) return static_cast<double>(n);
        }
        // If the level is never reached, the crossing is taken as the end of the response.
        return static_cast<double>(response.size());
    };
    // The fit spans 20 dB, so three times that span extrapolates to 60 dB.
    return (crossing(-25.0) - crossing(-5.0)) / rate * 3.0;
}

TEST(FxReverb, ReverbTimeFollowsDecay) {
    const double rate = 44100;
    double previous = 0.0;
    for (double decay : {0.5, 1.0, 2.0, 4.0}) {
        FxControls c = defaults();
        c[predelayMs] = 0;
        c[decaySeconds] = decay;
        // The highest damping frequency keeps the loops' damping from shortening the tail much.
        c[dampingHz] = 16000;
        c[mix] = 100;
        FxReverb r;
        r.reset(rate);
        // 0.6 × decay + 0.3 seconds, for example 1.5 s at decay 2, leaves room for the −25 dB
        // crossing.
        const int frames = static_cast<int>(rate * (0.6 * decay + 0.3));
        const Output out = runEffect(r, test::impulse(frames), test::impulse(frames), c);
        const double measured = reverbTimeSeconds(out.left, rate);
        // Damping in the loops shortens it a little; doubling Decay doubles it.
        EXPECT_NEAR(measured / decay, 1.0, 0.3) << "decay " << decay << " s measured " << measured << " s";
        if (previous > 0.0) {
            EXPECT_NEAR(measured / previous, 2.0, 0.25) << "decay " << decay;
        }
        previous = measured;
    }
}

TEST(FxReverb, MixZeroReturnsGainTimesInput) {
    const std::vector<float> inL = test::noise(3000, 5, 0.9);
    const std::vector<float> inR = test::noise(3000, 6, 0.9);
    for (double gainDb : {-18.0, -6.0, 0.0, 18.0}) {
        FxControls c = defaults();
        c[mix] = 0;
        c[outputDb] = gainDb;
        FxReverb r;
        r.reset(48000);
        const Output out = runEffect(r, inL, inR, c);
        const double gain = std::pow(10.0, gainDb / 20.0);
        for (size_t n = 0; n < inL.size(); ++n) {
            // Exact equality: at mix 0 the output must be the gain times the input with nothing
            // else added.
            ASSERT_EQ(out.left[n], static_cast<float>(gain * inL[n])) << gainDb << " dB, frame " << n;
            ASSERT_EQ(out.right[n], static_cast<float>(gain * inR[n])) << gainDb << " dB, frame " << n;
        }
    }
}

TEST(FxReverb, ExtremeSettingsStayFiniteAndWithinTheLimit) {
    FxControls low{0, 0, 0.25, 1000, 0, 0, 100, 18};
    FxControls high{120, 100, 8, 16000, 100, 100, 100, 18};
    // Outside the ranges a host can reach; the delays must still stay inside the lines.
    FxControls wild{1e6, 1e4, 0, 1e9, 1e3, -500, 100, 18};
    FxControls negative{-50, -200, -3, -10, -100, 300, 100, 18};
    // A full-scale square wave at 8, the largest sample the engine lets through.
    std::vector<float> square(30000);
    // Square wave with a period of 100 samples, swinging between +8 and −8.
    for (size_t n = 0; n < square.size(); ++n) square[n] = (n / 50) % 2 ? -8.0f : 8.0f;
    for (double rate : {22050.0, 192000.0}) {
        int set = 0;
        for (const FxControls& c : {low, high, wild, negative}) {
            FxReverb r;
            r.reset(rate);
            const Output out = runEffect(r, square, square, c);
            for (size_t n = 0; n < out.left.size(); ++n) {
                // All four sets at both rates must stay finite and within ±8 on every frame.
                ASSERT_TRUE(std::isfinite(out.left[n]) && std::isfinite(out.right[n])) << set << " frame " << n;
                ASSERT_LE(std::fabs(out.left[n]), 8.0f);
                ASSERT_LE(std::fabs(out.right[n]), 8.0f);
            }
            ++set;
        }
    }
}

TEST(FxReverb, LinesStayWithinTheirBoundOverTheRateRange) {
    for (double offered : {8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0}) {
        FxEngine engine(FxKind::reverb);
        engine.reset(offered);
        const FxReverb& r = engine.reverb;
        // The engine's reset is offered rates both below and above the usual range. Line lengths
        // must still stay within 49921.
        EXPECT_LE(r.predelayL.size(), 49921u) << offered;
        EXPECT_EQ(r.predelayR.size(), r.predelayL.size());
        for (const auto& comb : r.combs) EXPECT_LE(comb.line.size(), 49921u) << offered;
        for (const auto& diffuser : r.diffusers) EXPECT_LE(diffuser.line.size(), 49921u) << offered;
    }
    FxReverb r;
    r.reset(192000);
    EXPECT_EQ(r.predelayL.size(), 24961u);
    EXPECT_EQ(r.combs[7].line.size(), 23041u);
    EXPECT_EQ(r.diffusers[3].line.size(), 4801u);
    r.reset(768000);  // the highest rate an engine runs at
    // Each length is one more than a multiple of the rate, but the 768000 sizes are only twice the
    // 192000 sizes minus one, so the lengths stop growing below that rate.
    EXPECT_EQ(r.predelayL.size(), 49921u);
    EXPECT_EQ(r.combs[7].line.size(), 46081u);
    EXPECT_EQ(r.diffusers[3].line.size(), 9601u);
}

TEST(FxReverb, ProcessAndResetAtAnUnchangedRateDoNotAllocate) {
    const FxControls c = defaults();
    FxReverb r;
    const long beforeFirstReset = allocationCount.load();
    r.reset(48000);
    // Counts the first sizing alone, so the later check excludes it.
    const long sizing = allocationCount.load() - beforeFirstReset;

    const long before = allocationCount.load();
    // An impulse every 64 frames on the left and a constant on the right keep the tail busy.
    for (int n = 0; n < 20000; ++n) r.process(n % 64 == 0 ? 1.0f : 0.0f, 0.25f, c);
    r.reset(48000);
    r.reset(44100);  // smaller lines fit the storage already held
    for (int n = 0; n < 2000; ++n) r.process(0.5f, -0.5f, c);
    const long during = allocationCount.load() - before;

    EXPECT_GT(sizing, 0) << "the counter sees the first sizing";
    // Processing, resetting at the same rate and dropping to a lower rate must allocate nothing.
    EXPECT_EQ(during, 0);
}

TEST(FxReverb, BeforeTheFirstResetOnlyTheDryShareComesOut) {
    FxControls c = defaults();
    c[mix] = 25;
    FxReverb r;
    const StereoFrame f = r.process(0.5f, -0.5f, c);
    // Only the dry 75% of 0.5 comes out, because nothing has sized the lines.
    EXPECT_FLOAT_EQ(f.left, 0.375f);
    EXPECT_FLOAT_EQ(f.right, -0.375f);
}

TEST(FxReverb, ResetEmptiesTheTail) {
    const FxControls c = defaults();
    FxReverb r;
    r.reset(48000);
    // Fills the tail with noise so the next reset has something to clear.
    runEffect(r, test::noise(8000, 9, 0.5), test::noise(8000, 10, 0.5), c);
    r.reset(48000);
    const std::vector<float> silence(8000, 0.0f);
    const Output out = runEffect(r, silence, silence, c);
    // Any sample left in a line or filter would make silence produce non-zero output.
    EXPECT_EQ(test::peak(out.left), 0.0);
    EXPECT_EQ(test::peak(out.right), 0.0);
}

// Where a line keeps its write position is bookkeeping: lines turned by hand,
// so they no longer share one position, hold the same delays and must sound
// the same, bit for bit, as lines in step (which run as left/right pairs).
TEST(FxReverb, LinesOutOfStepSoundLikeLinesInStep) {
    FxReverb inStep;
    inStep.reset(48000.0);
    const std::vector<float> noise = test::noise(9000, 7u, 0.3);
    const std::vector<float> quiet = test::noise(9000, 8u, 0.1);
    FxControls c = defaults();
    c[predelayMs] = 7.0;
    runEffect(inStep, noise, quiet, c);

    // The copy starts from the same state. turn rotates a tap's samples by a given offset and
    // moves pos by the same offset, so every stored sample keeps its distance from the write
    // position.
    FxReverb turned = inStep;
    auto turn = [](FxReverb::Tap& tap, size_t by) {
        std::vector<double> line(tap.line.size());
        for (size_t i = 0; i < line.size(); ++i) line[(i + by) % line.size()] = tap.line[i];
        tap.line = line;
        tap.pos = (tap.pos + by) % line.size();
    };
    // Only one comb and one diffuser are turned, so they fall out of step with the other lines.
    turn(turned.combs[5], 17);
    turn(turned.diffusers[0], 3);

    // The inputs are swapped from the first run, and the right-channel peak check keeps two silent
    // outputs from passing.
    const Output a = runEffect(inStep, quiet, noise, c);
    const Output b = runEffect(turned, quiet, noise, c);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_GT(test::peak(a.right), 0.01);
}

}  // namespace
}  // namespace zantrel::reverb_test
