// The voice chain's editor as a user meets it in a Linux host: the built
// bundle's editor opened in an X11 window by our host. A knob turned with the
// mouse must reach the host's component handler as begin, perform, end, and
// through the host the processor, whose output gain is measured; the meters
// the processor sends, handed to the controller as a host does, must show as
// bars. Screenshots land in the screenshot folder.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/editor_session.h"
#include "tests/platform/gui_support/view_pictures.h"
#include "tests/support/bundle_session.h"
#include "tests/support/edit_gestures.h"
#include "tests/support/meter_checks.h"
#include "tests/support/signals.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::EditorSession;
using host::ParamPoint;
using host::Screenshot;

constexpr double kRate = 48000.0;
constexpr double kZoom = 0.8;  // the editor opens at this zoom
constexpr ParamID kOutput = 7;

// Where voicechain.uidesc places things, in points.
constexpr double kResponseLeft = 22, kDynamicsLeft = 498, kGraphTop = 68;
constexpr double kOutputKnobX = 22 + 84 * 7 + 18 + 24, kKnobY = 456 + 24;
constexpr double kBarsLeft = 140, kBarsWidth = 520, kFirstBarMiddle = 300 + 9;
constexpr uint32_t kViewBackground = 0x13100D, kBarBackground = 0x2B2018, kLevelBar = 0xE6A037,
                   kReductionBar = 0xFF6A20;

int px(double points) { return static_cast<int>(std::lround(points * kZoom)); }

uint32_t barPixel(const Screenshot& shot, int bar, double share) {
    return shot.at(px(kBarsLeft + kBarsWidth * share), px(kFirstBarMiddle + 41 * bar));
}

class VoiceWindow : public testing::Test {
protected:
    void SetUp() override {
        s = openSession("ZantrelVoiceChain", kRate, 2, 1024);
        ASSERT_TRUE(s);
        std::string error;
        session = EditorSession::open(s->controller(), error);
        ASSERT_NE(session, nullptr) << error;
        session->runTicks(2);
    }
    void TearDown() override {
        session.reset();
        s.plugin.reset();
        s.module.reset();
    }

    // A quiet 1 kHz tone through the processor with `changes` in its first
    // block: its level in dB over the last half.
    double toneLevelDb(const std::vector<ParamPoint>& changes) {
        const std::vector<float> tone = sine(1000, kRate, 9600, 0.01);
        const Channels out = render(*s.plugin, {tone, tone}, 480, changes);
        if (out.empty()) return -999;
        return rmsDb(out[0], 4800);
    }

    BundleSession s;
    std::unique_ptr<EditorSession> session;
};

TEST_F(VoiceWindow, OpensAtItsZoomedSizeAndDrawsItsViews) {
    EXPECT_EQ(session->size().getWidth(), 640);
    EXPECT_EQ(session->size().getHeight(), 432);
    EXPECT_GE(session->runLoop().timerCount(), 1u) << "the editor ticks on the host's run loop";
    const Screenshot shot = session->capture();
    ASSERT_EQ(shot.width, 640);
    ASSERT_TRUE(shot.writePng(screenshotPath("window-ZantrelVoiceChain.png")));
    EXPECT_EQ(shot.at(px(kResponseLeft) + 3, px(kGraphTop) + 3), kViewBackground) << "the response graph";
    EXPECT_EQ(shot.at(px(kDynamicsLeft) + 3, px(kGraphTop) + 3), kViewBackground) << "the dynamics graph";
    for (int bar = 0; bar < 3; ++bar) EXPECT_EQ(barPixel(shot, bar, 0.5), kBarBackground) << "empty bar " << bar;
}

// Output 0 dB to about +16.7 dB: the host hears the drag as one gesture and
// the processor, handed its last value, plays the tone that much louder.
TEST_F(VoiceWindow, AKnobDragReachesTheHostAsBeginPerformEndAndTheProcessorFollows) {
    const double before = toneLevelDb({});
    s->handler().clear();
    session->drag(px(kOutputKnobX), px(kKnobY), px(kOutputKnobX), px(kKnobY) - 40);
    // 40 window pixels are 50 points at zoom 0.8: a third of the knob's travel.
    const double value = dragGestureValue(s->handler(), kOutput);
    EXPECT_NEAR(value, 0.5 + 50.0 / 150.0, 1e-6);
    EXPECT_NEAR(s->controller()->getParamNormalized(kOutput), value, 1e-6);

    const double after = toneLevelDb({{kOutput, 0, value}});
    EXPECT_NEAR(after - before, 48 * value - 24, 0.05);
}

// A loud sine: its input peak of about 0.5 (-6 dBFS) shows as 0.9 of the
// bar, and the compressor's reduction as its own bar.
TEST_F(VoiceWindow, TheProcessorsMetersShowAsBars) {
    const std::vector<float> loud = sine(440, kRate, 1024, 0.5);
    std::vector<float> outL(1024), outR(1024);
    for (const ParamPoint& p : processStereoBlock(*s.plugin, loud.data(), loud.data(), outL, outR)) {
        s->controller()->setParamNormalized(p.id, p.value);
    }
    EXPECT_NEAR(s->controller()->getParamNormalized(10), peakMeterOf(peak(loud)), 1e-6);
    const double reduction = s->controller()->getParamNormalized(12);
    ASSERT_GT(reduction, 0.05);
    session->runTicks(2);
    const Screenshot shot = session->capture();
    ASSERT_TRUE(shot.writePng(screenshotPath("window-ZantrelVoiceChain-meters.png")));
    EXPECT_EQ(barPixel(shot, 0, 0.85), kLevelBar) << "input";
    EXPECT_EQ(barPixel(shot, 0, 0.95), kBarBackground);
    EXPECT_EQ(barPixel(shot, 2, reduction - 0.03), kReductionBar) << "gain reduction";
    EXPECT_EQ(barPixel(shot, 2, reduction + 0.03), kBarBackground);
}

}  // namespace
}  // namespace zantrel::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
