// Sizes and scales no sane host gives, to every bundle's open editor: sides
// at and past what a cairo surface holds (32767), 10^5, squares past the
// largest area the editor paints in time, rectangles spanning the whole int32
// range or turned inside out, content scales near zero or huge. Every answer
// must be a size a window can have; afterwards the editor must draw as before
// at its normal size, and a second editor must open and draw.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "host/editor_session.h"
#include "tests/plugins/editor_shapes/editor_layout.h"
#include "tests/plugins/hostile/hostile_support.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using host::EditorSession;
using host::Screenshot;

constexpr int32 kMin = std::numeric_limits<int32>::min();
constexpr int32 kMax = std::numeric_limits<int32>::max();
constexpr int64_t kMaxSide = 32767;
// The largest window the editor takes: a square of this side.
constexpr int32 kLargestEditorSquare = 5120;

bool withinLargestArea(const ViewRect& r) {
    const int64_t w = int64_t{r.right} - r.left, h = int64_t{r.bottom} - r.top;
    return w >= 0 && h >= 0 && w <= kMaxSide && h <= kMaxSide &&
           w * h <= int64_t{kLargestEditorSquare} * kLargestEditorSquare;
}

int64_t width64(const ViewRect& r) { return int64_t{r.right} - r.left; }
int64_t height64(const ViewRect& r) { return int64_t{r.bottom} - r.top; }

bool sameRect(const ViewRect& a, const ViewRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string describe(const ViewRect& r) {
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "}";
}

Screenshot drawn(EditorSession& session) {
    return settledCapture(session, [](const Screenshot&) { return true; });
}

// Waits for the window to show `expected` exactly; false when it never does.
bool drawnAs(EditorSession& session, const Screenshot& expected) {
    return settledCapture(session, [&](const Screenshot& shot) { return shot.pixels == expected.pixels; }).pixels ==
           expected.pixels;
}

class HostileEditorSizes : public testing::TestWithParam<HostileRow> {
protected:
    void SetUp() override {
        s = createSession(GetParam().bundle);
        ASSERT_TRUE(s);
        std::string error;
        session = EditorSession::open(s->controller(), error);
        ASSERT_NE(session, nullptr) << error;
        normal = session->size();
        before = drawn(*session);
    }
    void TearDown() override {
        session.reset();
        s.plugin.reset();
        s.module.reset();
    }

    // Back at the normal size the editor draws what it drew before; closed,
    // a second editor of the same controller opens and draws the same.
    void expectSoundAfterwards() {
        ViewRect back = normal;
        ASSERT_EQ(session->view()->onSize(&back), kResultOk);
        session->resizeIgnoringConstraint(normal.getWidth(), normal.getHeight());
        EXPECT_TRUE(sameRect(session->size(), normal));
        EXPECT_TRUE(drawnAs(*session, before)) << "the editor draws exactly as before";
        session.reset();
        std::string error;
        session = EditorSession::open(s->controller(), error);
        ASSERT_NE(session, nullptr) << error;
        EXPECT_TRUE(drawnAs(*session, before)) << "a second editor draws exactly as the first";
    }

    BundleSession s;
    std::unique_ptr<EditorSession> session;
    ViewRect normal{};
    Screenshot before;
};

// A window past the back buffer's size is painted in bands of rows (the test
// has them a few rows high at the normal size): the seams show nowhere.
TEST_P(HostileEditorSizes, AWindowPaintedInBandsShowsTheSamePicture) {
    ViewRect wider{0, 0, normal.getWidth() + 40, normal.getHeight()};
    ASSERT_EQ(session->view()->onSize(&wider), kResultOk);
    session->runLoop().tick();
    setenv("ZANTREL_EDITOR_BAND_ROWS", "7", 1);
    ViewRect back = normal;
    ASSERT_EQ(session->view()->onSize(&back), kResultOk);
    unsetenv("ZANTREL_EDITOR_BAND_ROWS");
    session->resizeIgnoringConstraint(normal.getWidth(), normal.getHeight());
    EXPECT_TRUE(drawnAs(*session, before)) << "the editor painted in bands of 7 rows draws exactly as before";
}

// Proposals with sides at and past the surface limit, spanning the int32
// range, inverted or empty: the answer is a rectangle of the editor's aspect
// whose sides are 1..32767 and whose right and bottom do not wrap.
TEST_P(HostileEditorSizes, CheckSizeConstraintAnswersOnlySizesASurfaceHolds) {
    const ViewRect proposals[] = {
        {0, 0, 32767, 32767},       {0, 0, 32768, 32768},     {0, 0, 100000, 100000},   {0, 0, 100000, 300},
        {0, 0, 300, 100000},        {0, 0, kMax, kMax},       {kMin, kMin, kMax, kMax}, {kMax, kMax, kMax, kMax},
        {kMax - 10, 0, kMax, 300},  {kMax, 0, kMin, 300},     {0, 0, kMin, kMin},       {-5, -5, 0, 0},
    };
    const double aspect = static_cast<double>(normal.getWidth()) / normal.getHeight();
    for (const ViewRect& proposal : proposals) {
        ViewRect r = proposal;
        ASSERT_EQ(session->view()->checkSizeConstraint(&r), kResultOk) << describe(proposal);
        const int64_t w = width64(r);
        const int64_t h = height64(r);
        EXPECT_TRUE(w >= 1 && h >= 1 && withinLargestArea(r)) << describe(proposal) << " answered " << describe(r);
        EXPECT_NEAR(static_cast<double>(w) / static_cast<double>(h), aspect, 0.01 * aspect)
            << describe(proposal) << " answered " << describe(r);
    }
    // Nothing was resized by asking.
    EXPECT_TRUE(sameRect(session->size(), normal));
    expectSoundAfterwards();
}

// The host forces such sizes with onSize: the editor takes each side clamped
// to 0..32767 (an inverted side is 0) and draws at it.
TEST_P(HostileEditorSizes, OnSizeClampsEverySideAndDrawsThenRecovers) {
    struct Case {
        ViewRect given;
        int32 width, height;
    };
    // The other side is small: the paint of a 32767-pixel strip stays cheap.
    const Case cases[] = {
        {{0, 0, 32767, 40}, 32767, 40},   {{0, 0, 32768, 40}, 32767, 40},   {{0, 0, 100000, 40}, 32767, 40},
        {{kMin, 0, kMax, 40}, 32767, 40}, {{0, kMin, 40, kMax}, 40, 32767}, {{0, 0, 40, 32768}, 40, 32767},
        {{kMax, 0, kMin, 40}, 0, 40},     {{0, 0, 40, kMin}, 40, 0},
    };
    ViewRect last{};
    for (const Case& c : cases) {
        ViewRect r = c.given;
        ASSERT_EQ(session->view()->onSize(&r), kResultOk) << describe(c.given);
        const ViewRect size = session->size();
        EXPECT_TRUE(sameRect(size, ViewRect{0, 0, c.width, c.height}))
            << describe(c.given) << " became " << describe(size);
        if (sameRect(size, last)) continue;
        last = size;
        session->resizeIgnoringConstraint(c.width, c.height);
        // A window this large reaches past the screen, where no picture of it
        // can be read back; the editor paints it at its next tick all the same.
        tickOnce(*session);
    }
    expectSoundAfterwards();
}

// Squares past the largest area, forced with onSize: the editor takes the
// largest square (a window past it costs the X server gigabytes and its
// first paint seconds) and paints it: the host's window, still at the normal
// size, shows the editor's top left, the template's background above the
// centred picture, and its window has that size. A host that asks first
// gets an answer within the area. Back at the normal size, the picture is
// the one before.
TEST_P(HostileEditorSizes, SquaresPastTheLargestAreaAreTakenWithinItAndPainted) {
    const EditorLayout layout = readEditorLayout(builtBundlePath(GetParam().bundle), *s->controller());
    ASSERT_GT(layout.templateSize.x, 0);
    const int marginRows = static_cast<int>(
        expectedPlacement(layout, kLargestEditorSquare, kLargestEditorSquare, 0).top);
    ASSERT_GT(marginRows, 0) << "the template is not wider than tall";
    const auto showsOnlyMargin = [&](const Screenshot& shot) {
        for (int y = 0; y < std::min(shot.height, marginRows); ++y) {
            for (int x = 0; x < shot.width; ++x) {
                if (shot.at(x, y) != layout.background) return false;
            }
        }
        return true;
    };
    ASSERT_FALSE(showsOnlyMargin(before)) << "the normal picture is more than background";
    for (const ViewRect& square : {ViewRect{kMin, kMin, kMax, kMax}, ViewRect{0, 0, kMax, kMax},
                                   ViewRect{0, 0, 40000, 40000}}) {
        ViewRect asked = square;
        ASSERT_EQ(session->view()->checkSizeConstraint(&asked), kResultOk);
        EXPECT_TRUE(withinLargestArea(asked)) << describe(square) << " answered " << describe(asked);
        ViewRect forced = square;
        ASSERT_EQ(session->view()->onSize(&forced), kResultOk);
        EXPECT_TRUE(sameRect(session->size(), ViewRect{0, 0, kLargestEditorSquare, kLargestEditorSquare}))
            << describe(square) << " became " << describe(session->size());
    }
    // Painted, flipped back to the normal size and to the square again a
    // tick apart: the window's news of each size arrives after the editor
    // asked for the next.
    for (const ViewRect& given : {normal, ViewRect{0, 0, 40000, 40000}}) {
        tickOnce(*session);
        ViewRect forced = given;
        ASSERT_EQ(session->view()->onSize(&forced), kResultOk);
    }
    EXPECT_TRUE(showsOnlyMargin(settledCapture(*session, showsOnlyMargin))) << "the square is not painted";
    EXPECT_EQ(session->pluginWindowSize(), std::make_pair(kLargestEditorSquare, kLargestEditorSquare));
    ViewRect back = normal;
    ASSERT_EQ(session->view()->onSize(&back), kResultOk);
    EXPECT_TRUE(drawnAs(*session, before)) << "back at the normal size";
    ASSERT_TRUE(session->resize(40000, 40000));
    EXPECT_TRUE(withinLargestArea(session->size())) << describe(session->size());
    EXPECT_EQ(session->windowWidth(), session->size().getWidth());
    EXPECT_EQ(session->windowHeight(), session->size().getHeight());
    expectSoundAfterwards();
}

// Sizes of both sides past the limit, given to a view not attached yet: it
// keeps them within the largest area, and opens normally once given its
// size back.
TEST_P(HostileEditorSizes, OnSizeBeforeAttachClampsBothSides) {
    IPlugView* view = s->controller()->createView("editor");
    ASSERT_NE(view, nullptr);
    for (ViewRect r : {ViewRect{0, 0, kMax, kMax}, ViewRect{kMin, kMin, kMax, kMax}, ViewRect{0, 0, 100000, 100000}}) {
        const ViewRect given = r;
        ASSERT_EQ(view->onSize(&r), kResultOk) << describe(given);
        ViewRect size{};
        ASSERT_EQ(view->getSize(&size), kResultOk);
        EXPECT_TRUE(sameRect(size, ViewRect{0, 0, kLargestEditorSquare, kLargestEditorSquare}))
            << describe(given) << " became " << describe(size);
    }
    ViewRect back = normal;
    ASSERT_EQ(view->onSize(&back), kResultOk);
    ViewRect size{};
    view->getSize(&size);
    EXPECT_TRUE(sameRect(size, normal));
    EXPECT_EQ(view->release(), 0u);
    expectSoundAfterwards();
}

// Content scales outside 0.25..8 are refused and change nothing; the ends of
// the range are taken (shown on a view not attached, whose size simply
// follows: a window eight times the size would cost the X server 100 MB).
TEST_P(HostileEditorSizes, ContentScalesOutsideASaneRangeAreRefused) {
    const auto scaleOf = [](IPlugView* view) {
        void* obj = nullptr;
        EXPECT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid.bytes, &obj), kResultOk);
        return static_cast<IPlugViewContentScaleSupport*>(obj);
    };
    IPlugViewContentScaleSupport* scale = scaleOf(session->view());
    ASSERT_NE(scale, nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    for (const float refused : {1e-9f, 0.f, -1.f, 0.2f, 8.5f, 16.f, inf, -inf, std::nanf("")}) {
        EXPECT_EQ(scale->setContentScaleFactor(refused), kResultFalse) << refused;
        EXPECT_TRUE(sameRect(session->size(), normal)) << refused;
    }
    EXPECT_TRUE(session->resizeRequests().empty()) << "a refused scale asks for no size";
    EXPECT_EQ(scale->setContentScaleFactor(1.f), kResultOk);
    EXPECT_TRUE(sameRect(session->size(), normal));
    scale->release();

    IPlugView* detached = s->controller()->createView("editor");
    ASSERT_NE(detached, nullptr);
    IPlugViewContentScaleSupport* detachedScale = scaleOf(detached);
    ASSERT_NE(detachedScale, nullptr);
    for (const float taken : {0.25f, 8.f}) {
        EXPECT_EQ(detachedScale->setContentScaleFactor(taken), kResultOk) << taken;
        ViewRect size{};
        detached->getSize(&size);
        // The normal width was rounded once already.
        EXPECT_NEAR(size.getWidth(), normal.getWidth() * taken, taken + 0.5) << taken;
        EXPECT_LE(size.getWidth(), kMaxSide) << taken;
    }
    detachedScale->release();
    EXPECT_EQ(detached->release(), 0u);
    expectSoundAfterwards();
}

INSTANTIATE_TEST_SUITE_P(EveryBundle, HostileEditorSizes, testing::ValuesIn(kHostileRows), rowName);

}  // namespace
}  // namespace zantrel::test
