// Every effect bundle's editor as a user meets it in a Linux host: opened in
// an X11 window by our host, drawn, following the host, edited with the
// mouse, resized, and opened and closed over and over.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/editor_session.h"
#include "tests/plugins/fx_support/fx_bundle.h"
#include "tests/support/edit_gestures.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::EditorSession;
using host::Screenshot;

std::string bundleName(const testing::TestParamInfo<FxBuild>& info) { return info.param.bundle; }

std::string screenshotPath(const std::string& name) {
    std::filesystem::create_directories(ZANTREL_SCREENSHOT_DIR);
    return std::string(ZANTREL_SCREENSHOT_DIR) + "/" + name;
}

// The graph's place in every description: origin 20, 52, size 680 x 212, here at zoom 0.8.
constexpr int kGraphLeft = 16, kGraphTop = 42, kGraphRight = 560, kGraphBottom = 211;
constexpr uint32_t kGraphBackground = 0x0D1114;  // (13, 17, 20)
constexpr uint32_t kPanel = 0x161B1E;

double shareOf(const Screenshot& shot, int l, int t, int r, int b, auto&& predicate) {
    long hits = 0, total = 0;
    for (int y = t; y < b; ++y) {
        for (int x = l; x < r; ++x) {
            ++total;
            if (predicate(shot.at(x, y))) ++hits;
        }
    }
    return total == 0 ? 0 : static_cast<double>(hits) / static_cast<double>(total);
}

long differingPixels(const Screenshot& a, const Screenshot& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    long n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

class FxWindow : public testing::TestWithParam<FxBuild> {
protected:
    void SetUp() override {
        fx = createFx(GetParam());
        ASSERT_TRUE(fx);
        std::string error;
        session = EditorSession::open(fx->controller(), error);
        ASSERT_NE(session, nullptr) << error;
    }
    void TearDown() override {
        session.reset();
        fx.plugin.reset();
        fx.module.reset();
    }
    FxSession fx;
    std::unique_ptr<EditorSession> session;
};

TEST_P(FxWindow, OpensAtItsZoomedSizeAndDrawsTheGraph) {
    const ViewRect size = session->size();
    EXPECT_EQ(session->windowWidth(), size.getWidth());
    EXPECT_EQ(size.getWidth(), 576) << "720 points at zoom 0.8";
    EXPECT_TRUE(size.getHeight() == 381 || size.getHeight() == 306) << size.getHeight();
    EXPECT_GE(session->runLoop().timerCount(), 1u) << "the editor ticks on the host's run loop";
    EXPECT_EQ(session->runLoop().handlerCount(), 1u) << "and reads its X connection through it";
    session->runTicks(3);
    const Screenshot shot = session->capture();
    ASSERT_EQ(shot.width, size.getWidth());
    ASSERT_TRUE(shot.writePng(screenshotPath(std::string("window-") + GetParam().bundle + ".png")));

    // The graph area is drawn: its own dark background with grid and picture
    // on it, nothing of the window's black or the panel colour.
    const double graphBackground = shareOf(shot, kGraphLeft + 4, kGraphTop + 4, kGraphRight - 4, kGraphBottom - 4,
                                           [](uint32_t p) { return p == kGraphBackground; });
    EXPECT_GT(graphBackground, 0.5);
    EXPECT_LT(graphBackground, 0.995) << "grid lines and the picture are drawn on it";
    EXPECT_EQ(shareOf(shot, kGraphLeft + 4, kGraphTop + 4, kGraphRight - 4, kGraphBottom - 4,
                      [](uint32_t p) { return p == 0 || p == kPanel; }),
              0.0);
    EXPECT_GT(shareOf(shot, 0, 0, shot.width, 30, [](uint32_t p) { return p == kPanel; }), 0.5) << "the panel";
}

// The controls sit in rows of cells below the graph, in ID order; the kind's
// last continuous control is a knob.
TEST_P(FxWindow, FollowsAValueTheHostSetsAndTurnsAKnobWithTheMouse) {
    const FxSpec& spec = fxSpec(GetParam().kind);
    int32_t last = spec.count - 1;
    while (spec.controls[static_cast<size_t>(last)].steps != 0) --last;
    const auto output = static_cast<ParamID>(last);
    IEditController* controller = fx->controller();
    controller->setParamNormalized(output, 0.0);
    session->runTicks(2);
    const Screenshot before = session->capture();
    controller->setParamNormalized(output, 1.0);
    session->runTicks(2);
    const Screenshot after = session->capture();
    EXPECT_GT(differingPixels(before, after), 20) << "the knob and its value follow the host";
    EXPECT_TRUE(fx->handler().edits().empty()) << "following the host is no edit";

    // The knob's centre, from the description's grid of cells.
    const int rows = spec.count <= 6 ? 1 : 2;
    const int perRow = (spec.count + rows - 1) / rows;
    const int row = last / perRow;
    const int column = last % perRow;
    const int inRow = row < rows - 1 ? perRow : spec.count - perRow * (rows - 1);
    const double cellWidth = 680.0 / inRow;
    const double left = std::round(20 + column * cellWidth);
    const double cx = left + (std::round(20 + (column + 1) * cellWidth) - left) / 2;
    const double cy = 278 + row * 94 + 20 + 25;
    controller->setParamNormalized(output, 0.5);
    session->runTicks(1);
    fx->handler().clear();
    session->drag(static_cast<int>(cx * 0.8), static_cast<int>(cy * 0.8), static_cast<int>(cx * 0.8),
                  static_cast<int>(cy * 0.8) - 40);
    // 40 window pixels are 50 points at zoom 0.8: a third of the knob's travel.
    EXPECT_NEAR(dragGestureValue(fx->handler(), output), 0.5 + 50.0 / 150.0, 1e-6);
    EXPECT_NEAR(controller->getParamNormalized(output), 0.5 + 50.0 / 150.0, 1e-6);
}

TEST_P(FxWindow, ResizesKeepingItsAspectRatio) {
    const ViewRect start = session->size();
    const double aspect = static_cast<double>(start.getWidth()) / start.getHeight();
    ASSERT_TRUE(session->resize(900, 900));
    const ViewRect grown = session->size();
    EXPECT_EQ(grown.getWidth(), 900);
    EXPECT_NEAR(static_cast<double>(grown.getWidth()) / grown.getHeight(), aspect, 0.01);
    EXPECT_EQ(session->windowHeight(), grown.getHeight());
    session->runTicks(2);
    const Screenshot shot = session->capture();
    EXPECT_EQ(shot.width, 900);
    // The graph grew with the window: its dark background reaches 1.25 times further.
    EXPECT_EQ(shot.at(static_cast<int>(690 * 900 / 720.0), static_cast<int>(60 * 900 / 720.0)), kGraphBackground);

    // A proposal of another shape gets the largest size of the editor's
    // aspect that fits inside it.
    ASSERT_TRUE(session->resize(900, 340));
    EXPECT_LE(session->size().getHeight(), 340);
    EXPECT_NEAR(static_cast<double>(session->size().getWidth()) / session->size().getHeight(), aspect, 0.01);
    EXPECT_EQ(session->windowWidth(), session->size().getWidth());

    ASSERT_TRUE(session->resize(100, 100));
    EXPECT_EQ(session->size().getWidth(), 432) << "never below the minimum zoom 0.6";

    // A host's content scale: the editor asks for its new size through the
    // plug frame, and the host's window follows.
    void* obj = nullptr;
    ASSERT_EQ(session->view()->queryInterface(IPlugViewContentScaleSupport::iid.bytes, &obj), kResultOk);
    auto* scale = static_cast<IPlugViewContentScaleSupport*>(obj);
    EXPECT_EQ(scale->setContentScaleFactor(1.5f), kResultOk);
    scale->release();
    ASSERT_EQ(session->resizeRequests().size(), 1u);
    EXPECT_EQ(session->resizeRequests()[0].getWidth(), 648) << "the minimum zoom 0.6 at scale 1.5";
    EXPECT_EQ(session->windowWidth(), 648);
    EXPECT_EQ(session->size().getWidth(), 648);
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, FxWindow, testing::ValuesIn(kFxBuilds), bundleName);

TEST(FxWindowLifetime, OpensAndClosesAHundredTimes) {
    FxSession fx = createFx(fxBuild("ZantrelVocalEQ"));
    ASSERT_TRUE(fx);
    for (int i = 0; i < 100; ++i) {
        std::string error;
        auto session = EditorSession::open(fx->controller(), error);
        ASSERT_NE(session, nullptr) << "opening " << i << ": " << error;
        session->runTicks(1);
        EXPECT_EQ(session->runLoop().timerCount(), 1u);
        session.reset();
    }
}

TEST(FxWindowLifetime, ClosingUnregistersEverythingAndFreesTheView) {
    FxSession fx = createFx(fxBuild("ZantrelHarmony"));
    ASSERT_TRUE(fx);
    std::string error;
    auto session = EditorSession::open(fx->controller(), error);
    ASSERT_NE(session, nullptr) << error;
    host::Ref<host::RunLoop> loop = host::Ref<host::RunLoop>::share(&session->runLoop());
    session->runTicks(2);
    session->close();
    EXPECT_EQ(session->viewReferencesAtClose(), 1u) << "nothing but the host held the editor";
    EXPECT_EQ(loop->timerCount(), 0u);
    EXPECT_EQ(loop->handlerCount(), 0u);
}

// The command-line way to the same: a screenshot of an editor with values set.
TEST(FxWindowTool, WritesAScreenshotOfAnEditorWithTheValuesGiven) {
    const std::string png = screenshotPath("tool-ZantrelVocalCompressor.png");
    std::filesystem::remove(png);
    const std::string command = std::string(ZANTREL_HOST_TOOL) + " editor " + fxBundlePath(fxBuild("ZantrelVocalCompressor")) +
                                " --png " + png + " --ticks 5 0=0.4 1=0.6 15=0.5 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output, result;
    char line[512] = {};
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        output += line;
        if (std::string(line).rfind("editor ", 0) == 0) result = line;  // a sanitizer may add its own lines
    }
    EXPECT_EQ(pclose(pipe), 0) << output;
    EXPECT_EQ(result, "editor 576x381 ticks=5 png=" + png + "\n") << output;
    ASSERT_TRUE(std::filesystem::exists(png));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);

    const std::string bad = std::string(ZANTREL_HOST_TOOL) + " editor " + fxBundlePath(fxBuild("ZantrelVocalCompressor")) +
                            " --png " + png + " 0=x >/dev/null 2>&1";
    EXPECT_NE(std::system(bad.c_str()), 0) << "a value that is no number is refused";
}

}  // namespace
}  // namespace zantrel::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
