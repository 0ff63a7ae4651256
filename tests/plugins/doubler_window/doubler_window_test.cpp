// The doubler's editor as a user meets it in a Linux host: the built
// bundle's editor opened in an X11 window by our host. The processor's meters
// reach the controller as a host hands them over and the bars are measured
// in the window's pixels, rising and then falling block by block; a knob
// turned with the mouse reaches the host's component handler as begin,
// perform, end, and the processor then holds the new value. Screenshots land
// in the screenshot folder.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host/editor_session.h"
#include "tests/support/bundle_session.h"
#include "tests/support/edit_gestures.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::ComponentHandler;
using host::EditorSession;
using host::ParamPoint;
using host::Screenshot;

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 512;
constexpr double kZoom = 0.8;  // the editor opens at this zoom
constexpr ParamID kWidth = 7, kInputPeak = 11;

// Where doubler.uidesc places things, in points.
constexpr double kDisplayLeft = 20, kDisplayTop = 52;
constexpr double kPanelLeft = 478, kPanelTop = 52, kPanelWidth = 122;
constexpr double kWidthKnobX = 20 + 136 * 4 + 68, kWidthKnobY = 278 + 20 + 25;
constexpr uint32_t kViewBackground = 0x14110F, kMainLevel = 0xF9651E, kPanel = 0x1D1916;

int px(double points) { return static_cast<int>(std::lround(points * kZoom)); }

std::string screenshotPath(const std::string& name) {
    std::filesystem::create_directories(ZANTREL_SCREENSHOT_DIR);
    return std::string(ZANTREL_SCREENSHOT_DIR) + "/" + name;
}

// The length in window pixels of the input bar: its run of exactly the bar's
// colour along the bar's middle row.
int inputBarPixels(const Screenshot& shot) {
    const int y = px(kPanelTop + 7 + 6.5);
    int run = 0;
    for (int x = px(kPanelLeft + 7) - 1; x < px(kPanelLeft + kPanelWidth); ++x) run += shot.at(x, y) == kMainLevel;
    return run;
}

class DoublerWindow : public testing::Test {
protected:
    void SetUp() override {
        s = openSession("ZantrelDoubler", kRate, 2, kBlock);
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

    // One block through the processor; its meters go to the controller as a
    // host delivers output parameter changes, then the editor ticks.
    void playBlock(double amplitude) {
        std::vector<float> in(kBlock), outL(kBlock), outR(kBlock);
        for (int32 i = 0; i < kBlock; ++i) in[static_cast<size_t>(i)] = static_cast<float>(amplitude * std::sin(0.1 * i));
        const float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        ASSERT_EQ(s->processBlock(inputs, outputs, kBlock), kResultOk);
        for (const ParamPoint& p : s->outputChanges()) s->controller()->setParamNormalized(p.id, p.value);
        session->runTicks(1);
    }

    BundleSession s;
    std::unique_ptr<EditorSession> session;
};

TEST_F(DoublerWindow, OpensAtItsZoomedSizeWithBothViews) {
    EXPECT_EQ(session->size().getWidth(), 576);
    EXPECT_EQ(session->size().getHeight(), 381);
    const Screenshot shot = session->capture();
    ASSERT_EQ(shot.width, 576);
    ASSERT_TRUE(shot.writePng(screenshotPath("window-ZantrelDoubler-start.png")));
    EXPECT_EQ(shot.at(px(kDisplayLeft) + 3, px(kDisplayTop) + 3), kViewBackground) << "the voice display";
    EXPECT_EQ(shot.at(px(kPanelLeft) + 2, px(kPanelTop) + 2), kViewBackground) << "the meter panel";
    EXPECT_EQ(shot.at(4, 4), kPanel);
    EXPECT_EQ(inputBarPixels(shot), 0) << "silent meters draw no bar";
}

// A tone of amplitude 0.5 fills the input bar to -6 dBFS; silence then lets
// it fall by 0.82 per block, as drawn.
TEST_F(DoublerWindow, TheInputBarFollowsTheProcessorsMeterAndFallsSlowly) {
    playBlock(0.5);
    const double loud = s->controller()->getParamNormalized(kInputPeak);
    EXPECT_NEAR(loud, (20 * std::log10(0.5) + 60) / 60, 0.002);
    const double barPoints = kPanelWidth - 14;
    Screenshot shot = session->capture();
    ASSERT_TRUE(shot.writePng(screenshotPath("window-ZantrelDoubler-loud.png")));
    EXPECT_NEAR(inputBarPixels(shot), barPoints * loud * kZoom, 1.5);

    for (int block = 1; block <= 6; ++block) {
        playBlock(0.0);
        const double falling = s->controller()->getParamNormalized(kInputPeak);
        EXPECT_NEAR(falling, loud * std::pow(0.82, block), 1e-9) << "block " << block;
        EXPECT_NEAR(inputBarPixels(session->capture()), barPoints * falling * kZoom, 1.5) << "block " << block;
    }
}

// A drag up the Width knob by 40 pixels (50 points, a third of its travel)
// is one gesture at the host's handler; the processor, handed the change,
// then stores the new Width.
TEST_F(DoublerWindow, DraggingTheWidthKnobEditsWidthForTheProcessor) {
    s->controller()->setParamNormalized(kWidth, 0.5);
    session->runTicks(1);
    const Screenshot before = session->capture();
    s->handler().clear();
    session->drag(px(kWidthKnobX), px(kWidthKnobY), px(kWidthKnobX), px(kWidthKnobY) - 40);
    const auto& edits = s->handler().edits();
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits.front().kind, ComponentHandler::EditKind::begin);
    EXPECT_EQ(edits.back().kind, ComponentHandler::EditKind::end);
    for (size_t i = 1; i + 1 < edits.size(); ++i) EXPECT_EQ(edits[i].kind, ComponentHandler::EditKind::perform);
    for (const auto& e : edits) EXPECT_EQ(e.id, kWidth);
    const double width = edits[edits.size() - 2].value;
    EXPECT_NEAR(width, 0.5 + 50.0 / 150.0, 1e-6);
    EXPECT_EQ(s->controller()->getParamNormalized(kWidth), width);

    session->runTicks(2);
    const Screenshot after = session->capture();
    ASSERT_TRUE(after.writePng(screenshotPath("window-ZantrelDoubler-wider.png")));
    long changed = 0;
    for (size_t i = 0; i < after.pixels.size(); ++i) changed += before.pixels[i] != after.pixels[i];
    EXPECT_GT(changed, 200) << "the knob, its value and the traces' spread follow";

    // The host hands the edit to the processor with the next block.
    std::vector<float> silence(kBlock);
    const Channels out = render(*s.plugin, {silence, silence}, kBlock, {{kWidth, 0, width}});
    ASSERT_FALSE(out.empty());
    const auto saved = savedState(*s.plugin);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->values.size(), 11u);
    EXPECT_EQ(saved->values[kWidth], width);
}

}  // namespace
}  // namespace zantrel::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
