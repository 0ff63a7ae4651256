// Transpose through the bundle: at every step and every half step between
// two steps, the semitones the output is shifted by (measured in cents) and
// the value text the controller shows are the same whole number,
// round(24 v - 12) with halves away from zero.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/plugins/pitch_support/pitch_bundle.h"
#include "tests/support/sample_rate.h"
#include "tests/support/signals.h"

namespace zantrel::test::pitch_transpose_test {
namespace {

constexpr uint32_t kTranspose = 4;
constexpr double kSeconds = 0.6;
// Measured once the first analyses have set the ratio.
constexpr double kMeasureFrom = 0.3;
constexpr double kMeasureTo = 0.58;
constexpr double kSungNote = 69.0;  // A4, on its note: only the transpose moves it
constexpr int kHalfSteps = 48;      // v = k / 48: even k a step, odd k half way to the next

// What the transpose at `v` must be, written out here rather than taken from
// the plug-in: round(24 v - 12), halves away from zero.
int expectedSemitones(double v) { return static_cast<int>(std::round(24.0 * v - 12.0)); }

std::string signedText(int semitones) {
    char text[8];
    std::snprintf(text, sizeof text, "%+d", semitones);
    return text;
}

TEST(PitchTranspose, ShiftAndTextAgreeAtEveryStepAndHalfStep) {
    BundleSession controller = createPitch();
    ASSERT_TRUE(controller);
    const int frames = static_cast<int>(kSeconds * kRate);
    const std::vector<float> tone = harmonicTone(hzOfNote(kSungNote), kRate, frames);
    const int from = static_cast<int>(kMeasureFrom * kRate);
    const int to = static_cast<int>(kMeasureTo * kRate);
    std::printf("      v   24v-12  applied  cents off  text\n");
    for (int k = 0; k <= kHalfSteps; ++k) {
        const double v = k / static_cast<double>(kHalfSteps);
        const int expected = expectedSemitones(v);
        SCOPED_TRACE("v = " + std::to_string(k) + "/48");

        BundleSession s = openPitch(kRate, 1, 4096);
        ASSERT_TRUE(s);
        const Channels out = render(*s.plugin, {tone}, 512, hardTuning({{kTranspose, 0, v}}));
        ASSERT_EQ(out.size(), 1u);
        const double expectedHz = hzOfNote(kSungNote + expected);
        const double hz = estimatePitchHz(out[0], kRate, from, to, 0.9 * expectedHz, 1.1 * expectedHz);
        const double semitones = 12.0 * std::log2(hz / hzOfNote(kSungNote));
        const int applied = static_cast<int>(std::lround(semitones));
        const double centsOff = centsBetween(hz, expectedHz);
        const std::string text = controller->valueToString(kTranspose, v).value_or("(refused)");
        std::printf("%7.4f  %7.2f  %7d  %9.2f  %s\n", v, 24.0 * v - 12.0, applied, centsOff, text.c_str());

        EXPECT_EQ(applied, expected) << "measured " << hz << " Hz";
        EXPECT_NEAR(centsOff, 0.0, kInTuneCents) << "measured " << hz << " Hz";
        EXPECT_EQ(text, signedText(expected));
    }
}

}  // namespace
}  // namespace zantrel::test::pitch_transpose_test
