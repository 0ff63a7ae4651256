// Each effect editor offscreen, as built from its description: size and
// zoom, a control for every parameter bound by tag, a layout without overlaps
// or clipped text, edits through the controller in the host's order, controls
// following the host, and a picture of each written for a look by eye.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "dsp/fx_kind.h"
#include "host/component_handler.h"
#include "platform/gui/cairo/cairo_context.h"
#include "platform/gui/controls/knob.h"
#include "platform/gui/controls/param_display.h"
#include "plugins/fx/fx_editor.h"
#include "plugins/fx/fx_graph.h"
#include "plugins/fx/fx_params.h"
#include "tests/platform/gui_support/editor_checks.h"
#include "tests/platform/gui_support/view_pictures.h"
#include "tests/plugins/fx_support/fx_test_controller.h"

namespace zantrel::test {
namespace {

using namespace VSTGUI;
using namespace Steinberg;
using namespace Steinberg::Vst;

// Each of these eleven kinds runs the whole FxEditorTest suite once, through the instantiation at
// the end of the file.
constexpr FxKind kKinds[] = {FxKind::harmony,    FxKind::equalizer, FxKind::autoKey,  FxKind::vocoder,
                             FxKind::compressor, FxKind::deEsser,   FxKind::radioVoice, FxKind::autoWah,
                             FxKind::reverb,     FxKind::robotVox,  FxKind::tremolo};

// gtest needs instance names made only of letters, digits and underscores. Every non-alphanumeric
// character of the spec's name is dropped, so a name with spaces or hyphens becomes one run of
// letters. The picture test reuses this for file names.
std::string kindName(const testing::TestParamInfo<FxKind>& info) {
    std::string name = fxSpec(info.param).name;
    // The cast to unsigned char keeps std::isalnum defined for bytes above 127.
    std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
    return name;
}

class FxEditorTest : public testing::TestWithParam<FxKind> {
protected:
    // The resource directory must be set before createView, so that the description file is found.
    // The handler is attached first, so every later edit is recorded.
    void SetUp() override {
        VST3Editor::setResourceDirectory(fxResourceDirectory());
        controller = FxTestController::create(GetParam());
        handler = host::make<host::ComponentHandler>();
        controller->setComponentHandler(handler.get());
        view = controller->createView("editor");
        ASSERT_NE(view, nullptr);
        // The test relies on createView returning an AspectRatioVST3Editor for "editor".
        editor = static_cast<AspectRatioVST3Editor*>(view);
    }
    // A release result of 0 shows the test held the last reference to the view and to the
    // controller. Clearing the resource directory keeps one kind's files from leaking into the
    // next test.
    void TearDown() override {
        if (view != nullptr) {
            EXPECT_EQ(view->release(), 0u);
        }
        controller->terminate();
        EXPECT_EQ(controller->release(), 0u);
        VST3Editor::setResourceDirectory("");
    }
    // Every view in the editor's frame, each with its rectangle.
    std::vector<std::pair<CView*, CRect>> views() { return viewsWithRects(*editor->getFrame()); }

    // Made by FxTestController::create and released in TearDown, which expects its count to reach
    // 0.
    FxTestController* controller = nullptr;
    // Records begin, perform and end edits in the order the controller sends them.
    host::Ref<host::ComponentHandler> handler;
    // Null when createView failed; TearDown then skips the release.
    IPlugView* view = nullptr;
    AspectRatioVST3Editor* editor = nullptr;
};

TEST_P(FxEditorTest, OpensAtZoomPointEightWithTheTemplatesAspect) {
    ASSERT_TRUE(editor->isDescriptionLoaded());
    EXPECT_EQ(editor->getMinZoomFactor(), 0.6);
    EXPECT_EQ(editor->getZoomFactor(), 0.8);
    const CPoint size = editor->getTemplateSize();
    ViewRect rect{};
    ASSERT_EQ(view->getSize(&rect), kResultOk);
    // The reported size is the template size times 0.8, rounded; a 700-wide template would give
    // 560.
    EXPECT_EQ(rect.getWidth(), std::lround(size.x * 0.8));
    EXPECT_EQ(rect.getHeight(), std::lround(size.y * 0.8));
    // Only X11 window embedding is accepted; a Windows handle type is refused.
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);
    EXPECT_EQ(view->canResize(), kResultTrue);

    // The host's proposals become the largest size of the template's aspect
    // that fits inside them, and stop at the minimum zoom.
    ViewRect large{0, 0, 2000, 2000};
    // checkSizeConstraint rewrites the proposed rectangle in place.
    ASSERT_EQ(view->checkSizeConstraint(&large), kResultOk);
    EXPECT_EQ(large.getWidth(), 2000);
    // Allows half a pixel, because the height is rounded to whole pixels.
    EXPECT_NEAR(large.getHeight(), 2000 * size.y / size.x, 0.5);
    ViewRect wide{0, 0, 2000, 500};
    ASSERT_EQ(view->checkSizeConstraint(&wide), kResultOk);
    EXPECT_NEAR(wide.getHeight(), 500, 1);
    EXPECT_NEAR(wide.getWidth(), 500 * size.x / size.y, 1);
    ViewRect flat{0, 0, 2000, 10};
    ASSERT_EQ(view->checkSizeConstraint(&flat), kResultOk);
    // A 2000×10 proposal could only fit a tiny editor, so the width falls back to the 0.6 minimum
    // zoom instead.
    EXPECT_EQ(flat.getWidth(), std::lround(size.x * 0.6)) << "never below the minimum zoom";
    ViewRect tiny{0, 0, 10, 10};
    ASSERT_EQ(view->checkSizeConstraint(&tiny), kResultOk);
    EXPECT_EQ(tiny.getWidth(), std::lround(size.x * 0.6));
    EXPECT_EQ(tiny.getHeight(), std::lround(size.y * 0.6));
}

// Only mouse-enabled controls count as editable. Labels are skipped because CTextLabel derives
// from CControl.
TEST_P(FxEditorTest, EveryParameterHasOneBoundControlAndTheGraphIsThere) {
    ASSERT_TRUE(editor->open());
    std::map<int32_t, int> editable;
    int graphs = 0;
    for (const auto& [v, r] : views()) {
        if (dynamic_cast<FxGraph*>(v) != nullptr) ++graphs;
        auto* control = dynamic_cast<CControl*>(v);
        if (control == nullptr || dynamic_cast<CTextLabel*>(v) != nullptr) continue;
        EXPECT_GE(control->getTag(), 0);
        if (control->getMouseEnabled()) ++editable[control->getTag()];
        EXPECT_EQ(control->getListener(), editor) << "control " << control->getTag() << " is not bound";
    }
    EXPECT_EQ(graphs, 1);
    const FxSpec& spec = fxSpec(GetParam());
    // operator[] inserts 0 for an ID with no control, so a missing control fails here as a count
    // of 0.
    for (int32_t id = 0; id < spec.count; ++id) EXPECT_EQ(editable[id], 1) << spec.controls[static_cast<size_t>(id)].title;
    EXPECT_EQ(editable[static_cast<int32_t>(kFxBypassId)], 1) << "Bypass";
    // Count plus Bypass, so any control bound to a tag outside these IDs adds an entry and fails
    // this check.
    EXPECT_EQ(editable.size(), static_cast<size_t>(spec.count + 1));
    // The UI description loaded without warnings.
    EXPECT_TRUE(editor->getUIDescription().warnings().empty());
}

// Nothing sits on top of anything else, everything is inside the editor, and
// every text fits its box in the font it is drawn with.
TEST_P(FxEditorTest, LayoutHasNoOverlapsAndNoClippedText) {
    ASSERT_TRUE(editor->open());
    expectTidyLayout(*editor->getFrame());
}

TEST_P(FxEditorTest, AKnobDragEditsThroughTheControllerInTheHostsOrder) {
    ASSERT_TRUE(editor->open());
    CKnob* knob = nullptr;
    // Takes the first knob in view order; later knobs are ignored.
    for (const auto& [v, r] : views()) {
        if (auto* k = dynamic_cast<CKnob*>(v); k != nullptr && knob == nullptr) knob = k;
    }
    ASSERT_NE(knob, nullptr);
    const auto id = static_cast<ParamID>(knob->getTag());
    const double before = controller->getParamNormalized(id);
    CFrame* frame = editor->getFrame();
    const CPoint centre = knob->localToFrame(knob->getViewSize().getCenter());
    const double zoom = frame->getZoom();
    // Mouse events reach the frame in zoomed window pixels, so frame coordinates are scaled by the
    // zoom. The drag goes 30 frame units upward in two moves.
    auto window = [&](double dy) { return CPoint(centre.x * zoom, (centre.y + dy) * zoom); };
    frame->mouseDown(window(0), kLButton);
    frame->mouseMoved(window(-15), kLButton);
    frame->mouseMoved(window(-30), kLButton);
    frame->mouseUp(window(-30), kLButton);

    const auto& edits = handler->edits();
    ASSERT_GE(edits.size(), 4u);
    EXPECT_EQ(edits.front().kind, host::ComponentHandler::EditKind::begin);
    EXPECT_EQ(edits.back().kind, host::ComponentHandler::EditKind::end);
    for (size_t i = 1; i + 1 < edits.size(); ++i) EXPECT_EQ(edits[i].kind, host::ComponentHandler::EditKind::perform);
    for (const auto& e : edits) EXPECT_EQ(e.id, id);
    // An upward drag of 30 raises the value by 30/kDragRange, capped at 1. With a before value of
    // 0.5 and a range of 300, that gives 0.6.
    const double expected = std::min(1.0, before + 30.0 / CKnob::kDragRange);
    // The last perform, at index size−2, carries the final value, because the last edit is the
    // end.
    EXPECT_NEAR(edits[edits.size() - 2].value, expected, 1e-6);
    EXPECT_NEAR(controller->getParamNormalized(id), expected, 1e-6) << "the controller holds the new value";
}

TEST_P(FxEditorTest, ControlsFollowValuesTheHostSets) {
    ASSERT_TRUE(editor->open());
    // The host sets values on the controller and the controls must follow; the handler check below
    // shows this raised no edits.
    expectControlsFollowTheHost(*editor, *controller);
    EXPECT_TRUE(handler->edits().empty()) << "following the host is no edit";
}

TEST_P(FxEditorTest, PictureShowsTheGraphAndThePanel) {
    ASSERT_TRUE(editor->open());
    // Zoom 1 makes image pixels match frame coordinates, so the graph rectangle from views() can
    // index the picture.
    editor->getFrame()->setZoom(1.0);
    // Builds a TestParamInfo with index 0 only to reuse kindName for the file name.
    std::string file = kindName(testing::TestParamInfo<FxKind>(GetParam(), 0));
    auto image = writeFramePng(*editor->getFrame(), "editor-" + file + ".png");
    CRect graph;
    for (const auto& [v, r] : views()) {
        if (dynamic_cast<FxGraph*>(v) != nullptr) graph = r;
    }
    // More than 99% of the graph area is not pure black, so the graph has painted its area.
    EXPECT_GT(shareNotColored(*image, graph, kBlackCColor), 0.99) << "the graph area is drawn";
    // A pixel 3 inside the graph's top-left corner is the graph background, inside the frame's
    // fill and clear of its grid lines.
    EXPECT_EQ(image->pixel(static_cast<int>(graph.left) + 3, static_cast<int>(graph.top) + 3), fxGraphColors::background);
}

// Instance names come from kindName, for example "EveryKind/FxEditorTest.<Name>".
INSTANTIATE_TEST_SUITE_P(EveryKind, FxEditorTest, testing::ValuesIn(kKinds), kindName);

// Runs the shared name check against the reverb controller, then terminates and releases it by
// hand, since no fixture is involved.
TEST(FxEditorNames, OnlyTheExactNameEditorMakesAnEditor) {
    FxTestController* controller = FxTestController::create(FxKind::reverb);
    expectOnlyTheNameEditorMakesAnEditor(*controller, fxResourceDirectory());
    controller->terminate();
    controller->release();
}

TEST(FxEditorNames, OnlyTheExactNameFxGraphMakesAGraphEachTimeWithIdleCalls) {
    FxTestController* controller = FxTestController::create(FxKind::harmony);
    struct Case {
        const char* name;
        bool made;
    };
    // Case, trailing space, empty and null names are all expected to make nothing.
    const Case cases[] = {{"FxGraph", true}, {"fxgraph", false}, {"FXGRAPH", false}, {"FxGraph ", false},
                          {"", false},       {nullptr, false},   {"Graph", false}};
    UIAttributes attributes;
    for (const Case& c : cases) {
        // Two calls per name check that each call makes its own view. The unique_ptrs delete both
        // views at the end of each pass.
        std::unique_ptr<CView> first(controller->createCustomView(c.name, attributes, nullptr, nullptr));
        std::unique_ptr<CView> second(controller->createCustomView(c.name, attributes, nullptr, nullptr));
        EXPECT_EQ(first != nullptr, c.made) << (c.name != nullptr ? c.name : "(null)");
        if (!first) continue;
        EXPECT_NE(first.get(), second.get()) << "a new view each time";
        EXPECT_TRUE(first->wantsIdle());
        // The factory makes a 1×1 view; the layout sets its real size later.
        EXPECT_EQ(first->getViewSize(), CRect(0, 0, 1, 1));
    }
    controller->terminate();
    controller->release();
}

TEST(FxEditorFiles, EachKindNamesItsOwnDescription) {
    const std::map<FxKind, std::string> expected = {
        {FxKind::harmony, "harmony.uidesc"},          {FxKind::equalizer, "vocal-eq.uidesc"},
        {FxKind::autoKey, "autokey.uidesc"},          {FxKind::vocoder, "vocoder.uidesc"},
        {FxKind::compressor, "vocal-compressor.uidesc"}, {FxKind::deEsser, "de-esser.uidesc"},
        {FxKind::radioVoice, "radio-voice.uidesc"},   {FxKind::autoWah, "auto-wah.uidesc"},
        {FxKind::reverb, "vocal-reverb.uidesc"},      {FxKind::robotVox, "robot-vox.uidesc"},
        {FxKind::tremolo, "pulse-tremolo.uidesc"},
    };
    // The map pins the description file of each of the eleven kinds.
    for (const auto& [kind, file] : expected) EXPECT_EQ(fxDescriptionFile(kind), file);
}

}  // namespace
}  // namespace zantrel::test
