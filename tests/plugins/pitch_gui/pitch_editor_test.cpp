// The pitch corrector's editor offscreen, as built from pitch.uidesc: size
// and zoom, a control or view for every parameter, the preset panel over the
// whole editor with nothing else under its header, a layout without overlaps
// or clipped text (also inside the three views), controls following the host,
// what each idle tick redraws, and pictures with the list closed and open.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/cairo/cairo_context.h"
#include "platform/gui/controls/knob.h"
#include "platform/gui/controls/param_display.h"
#include "plugins/pitch/manual_pitch_graph.h"
#include "plugins/pitch/pitch_display.h"
#include "plugins/pitch/pitch_preset_view.h"
#include "plugins/pitch/pitch_presets.h"
#include "tests/platform/gui_support/editor_checks.h"
#include "tests/platform/gui_support/view_pictures.h"
#include "tests/plugins/pitch_support/pitch_test_controller.h"
#include "tests/support/edit_gestures.h"

namespace zantrel::test {
namespace {

using namespace VSTGUI;
using namespace Steinberg;
using namespace Steinberg::Vst;

// Returns the rectangle of the first view whose dynamic type is View, searching in the order
// views() lists them.
template <typename View>
CRect rectOf(const std::vector<std::pair<CView*, CRect>>& views) {
    for (const auto& [v, r] : views) {
        if (dynamic_cast<View*>(v) != nullptr) return r;
    }
    // With no match the result is a default CRect of all zeros, so a missing view shows up as
    // failed comparisons further on rather than a crash.
    return {};
}

// Edges are inclusive, so a rectangle equal to the outer one counts as contained.
bool contains(const CRect& outer, const CRect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

using PitchEditor = EditorFixture<PitchViewHost, pitchResourceDirectory>;

TEST_F(PitchEditor, OpensAtZoomPointSeventyTwoAndShrinksToPointFiftyFive) {
    // The sizes follow from 1080 by 720 scaled: at 0.72 that is 777.6 by 518.4, which gives 778
    // and 518; at 0.55 it is exactly 594 by 396.
    expectEditorSizes(made, {0.55, 0.72, CPoint(1080, 720), 778, 518, 594, 396});
}

// The keyboard holds the twelve note targets and the target-note meter, the
// lane the 32 slots and the playhead; every other parameter has one control,
// the other meters a read-only display.
TEST_F(PitchEditor, EveryParameterHasItsControlOrView) {
    // Opening builds the view tree that views() walks, so nothing below can run without it.
    ASSERT_TRUE(editor->open());
    std::map<int32_t, int> editable, readOnly;
    int displays = 0, lanes = 0, panels = 0;
    for (const auto& [v, r] : views()) {
        // A bool adds 0 or 1, so each counter ends up holding the number of views of that class.
        displays += dynamic_cast<PitchDisplay*>(v) != nullptr;
        lanes += dynamic_cast<ManualPitchGraph*>(v) != nullptr;
        panels += dynamic_cast<PitchPresetView*>(v) != nullptr;
        auto* control = dynamic_cast<CControl*>(v);
        // CTextLabel derives from CControl through CParamDisplay, so static labels would otherwise
        // be counted under their tag.
        if (control == nullptr || dynamic_cast<CTextLabel*>(v) != nullptr) continue;
        EXPECT_EQ(control->getListener(), editor) << "control " << control->getTag() << " is not bound";
        // The mouse-enabled flag decides which map a tag lands in; a tag bound twice counts 2 and
        // fails the one-each comparison.
        ++(control->getMouseEnabled() ? editable : readOnly)[control->getTag()];
    }
    EXPECT_EQ(displays, 1);
    EXPECT_EQ(lanes, 1);
    EXPECT_EQ(panels, 1);
    // Exact map equality is used, so a missing tag, an extra tag or a duplicated tag each fail
    // this check.
    const std::map<int32_t, int> oneEach = {{0, 1},  {1, 1},  {2, 1},  {3, 1},  {4, 1},  {5, 1},  {6, 1},
                                            {12, 1}, {13, 1}, {14, 1}, {27, 1}, {28, 1}, {29, 1}};
    EXPECT_EQ(editable, oneEach);
    // The meters' read-outs, and the values of the knobs under them.
    const std::map<int32_t, int> shown = {{2, 1},  {3, 1},  {4, 1},  {5, 1},  {7, 1},  {9, 1},
                                          {10, 1}, {11, 1}, {13, 1}, {14, 1}, {27, 1}, {28, 1}};
    EXPECT_EQ(readOnly, shown);
    // An empty warning list means the description loaded without any complaint from the UI
    // description parser.
    EXPECT_TRUE(editor->getUIDescription().warnings().empty());
}

TEST_F(PitchEditor, PresetPanelCoversTheEditorOnTopWithNothingUnderItsHeader) {
    ASSERT_TRUE(editor->open());
    const auto all = views();
    const CRect panel = rectOf<PitchPresetView>(all);
    // This rectangle is the union of the header band (x 690–1045, y 54–96) and the list panel (x
    // 610–1045, y 108–456) that the preset view's draw calls use.
    EXPECT_TRUE(contains(panel, CRect(610, 54, 1045, 456))) << "the header and the list lie inside the view";
    EXPECT_EQ(panel, editor->getFrame()->getViewSize()) << "open, it dims the whole editor";
    auto* content = dynamic_cast<CViewContainer*>(editor->getFrame()->getView(0));
    ASSERT_NE(content, nullptr);
    // A container draws its children in order, so the last child is painted over all the others.
    EXPECT_NE(dynamic_cast<PitchPresetView*>(content->getView(content->getNbViews() - 1)), nullptr)
        << "drawn last, over everything";
    for (const auto& [v, r] : all) {
        // Containers are skipped because a background container spans the header area anyway; only
        // leaf views must stay out of it.
        if (dynamic_cast<CViewContainer*>(v) != nullptr || dynamic_cast<PitchPresetView*>(v) != nullptr) continue;
        EXPECT_FALSE(r.rectOverlap(PitchPresetView::kHeader)) << "a view lies under the preset header";
    }
}

// Nothing sits on anything else (but the preset panel, over everything),
// everything is inside the editor, and every text fits its box.
TEST_F(PitchEditor, LayoutHasNoOverlapsAndNoClippedText) {
    ASSERT_TRUE(editor->open());
    // The predicate exempts the preset panel from the overlap check, since it covers the whole
    // frame on purpose.
    expectTidyLayout(*editor->getFrame(), [](CView* v) { return dynamic_cast<PitchPresetView*>(v) != nullptr; });
}

// The views' own text, measured in the fonts they draw with, inside the
// boxes they draw it on.
TEST_F(PitchEditor, TheViewsTextFitsWhereTheyDrawIt) {
    ASSERT_TRUE(editor->open());
    const auto all = views();
    // The 4-by-4 image exists only to provide a context that can measure strings.
    CairoImage scratch(4, 4);
    auto measure = scratch.createContext();
    measure->setFont(kNormalFontSmall);

    const CRect display = rectOf<PitchDisplay>(all);
    // kw is the width of one white key: the display width minus 10, split over seven keys. For
    // example, a 360-point display gives 50.
    const double kw = (display.getWidth() - 10) / 7;
    for (const char* name : {"C#", "D#", "F#", "G#", "A#"}) {
        // With kw at 50 the right side is 11.5, so a black-key label may be up to 22.5 points
        // wide.
        EXPECT_LE(measure->getStringWidth(name) - 11, 0.27 * kw - 2) << name << " leaves its black key";
    }
    EXPECT_LE(measure->getStringWidth("B") + 9, kw - 3 - 2) << "a white key's label";

    const CRect lane = rectOf<ManualPitchGraph>(all);
    // 42 is the lane's left margin; the label starts 7 points in and must end 4 points before the
    // margin's edge.
    EXPECT_LE(7 + measure->getStringWidth("C7"), 42 - 4) << "octave labels stay in the lane's margin";
    // 60 semitones at 2.5 points each is 150, so the lane must be at least 166 points high once
    // the 16 points of padding are taken off.
    EXPECT_GE(lane.getHeight() - 16, 60 * 2.5) << "at least 2.5 points a semitone to paint on";

    for (const PitchPreset& preset : pitchPresets) {
        measure->setFont(kNormalFont);
        const std::string header = std::string("PRESET  /  ") + preset.name;
        // 704 is the x of the header text and 1021 the x of the arrow, as in the panel's draw
        // calls; an 8-point gap must remain between them.
        EXPECT_LE(704 + measure->getStringWidth(header.c_str()), 1021 - 8) << header << " runs into the arrow";
        measure->setFont(kNormalFontSmall);
        // 630 is the x of the row text and 1035 the right edge of the lit row.
        EXPECT_LE(630 + measure->getStringWidth(preset.description), 1035 - 4) << preset.description;
    }
}

TEST_F(PitchEditor, ControlsFollowValuesTheHostSets) {
    ASSERT_TRUE(editor->open());
    expectControlsFollowTheHost(*editor, *host.controller);
    // Values pushed by the host must not be echoed back as edit gestures.
    EXPECT_TRUE(host.handler->edits().empty()) << "following the host is no edit";
}

TEST_F(PitchEditor, TheManualPitchButtonAndAKnobEditTheirParameters) {
    ASSERT_TRUE(editor->open());
    ASSERT_TRUE(clickButton(*editor, 29));
    // Exactly one gesture is expected, for tag 29 at 1.0, and no other parameter is touched.
    EXPECT_EQ(editGestures(*host.handler), (std::vector<EditGesture>{{29, 1.0}}));
    EXPECT_EQ(host.controller->getParamNormalized(29), 1.0);
}

// An idle tick redraws nothing while nothing moves; a value the display or
// the lane draws redraws that view at the next tick, unless it moved less
// than a pixel shows.
TEST_F(PitchEditor, AnIdleTickRedrawsOnlyTheViewsWhosePictureMoved) {
    ASSERT_TRUE(editor->open());
    const auto all = views();
    // Right after opening, even the first tick finds nothing to redraw.
    EXPECT_TRUE(redrawnByOneTick(*editor).isEmpty());
    EXPECT_TRUE(redrawnByOneTick(*editor).isEmpty()) << "nothing moved";

    // All three values are set before a single tick, so one redraw must cover them together.
    host.controller->setParamNormalized(7, 0.2224);  // a detected A3, sure of itself
    host.controller->setParamNormalized(8, 57.0 / 127);
    host.controller->setParamNormalized(9, 0.9);
    const CRect display = redrawnByOneTick(*editor);
    EXPECT_TRUE(covers(display, rectOf<PitchDisplay>(all)));
    // Values the lane does not draw must leave the lane's area clean.
    EXPECT_FALSE(display.rectOverlap(rectOf<ManualPitchGraph>(all)));

    // 6.5 / 32 places the playhead halfway through slot 6 of the lane's 32.
    host.controller->setParamNormalized(62, 6.5 / 32);  // the playhead
    EXPECT_TRUE(covers(redrawnByOneTick(*editor), rectOf<ManualPitchGraph>(all)));
    // 1e-9 of the normalised range is far below one pixel at any lane width, so nothing may be
    // redrawn.
    host.controller->setParamNormalized(62, 6.5 / 32 + 1e-9);
    EXPECT_TRUE(redrawnByOneTick(*editor).isEmpty()) << "a move far below a pixel";
}

TEST_F(PitchEditor, PicturesWithTheListClosedAndOpen) {
    // The values are set before opening, so the first paint already shows them.
    host.controller->setParamNormalized(7, 0.2224);           // 222.4 Hz: A3, 18 cents sharp
    host.controller->setParamNormalized(8, 57.0 / 127);
    host.controller->setParamNormalized(9, 0.9);
    host.controller->setParamNormalized(1, 0.5);              // C major
    // Each of slots 4 to 11 gets (25 + slot % 5) / 61. For example, slot 4 gets 29/61, slot 5 gets
    // 25/61 and slot 11 gets 26/61.
    for (int slot = 4; slot < 12; ++slot) host.controller->setParamNormalized(30 + slot, (60 + slot % 5 - 35) / 61.0);
    host.controller->setParamNormalized(62, 6.5 / 32);
    ASSERT_TRUE(editor->open());
    // At zoom 1.0 the picture's pixel coordinates equal view coordinates, which the pixel probes
    // below rely on.
    editor->getFrame()->setZoom(1.0);
    // One idle lets the views take up the values set above before the frame is written out.
    editor->idle();
    const auto all = views();
    const CRect display = rectOf<PitchDisplay>(all);
    const CRect lane = rectOf<ManualPitchGraph>(all);
    auto closed = writeFramePng(*editor->getFrame(), "editor-PitchCorrector.png");
    const CColor viewBackground{16, 20, 22, 255};
    // These probe points are just inside the corners, where only the views' background is painted.
    EXPECT_EQ(closed->pixel(static_cast<int>(display.left) + 2, static_cast<int>(display.top) + 2), viewBackground);
    EXPECT_EQ(closed->pixel(static_cast<int>(lane.right) - 3, static_cast<int>(lane.top) + 3), viewBackground);
    // (700, 60) lies inside the header band, so it shows the header's fill colour.
    EXPECT_EQ(closed->pixel(700, 60), (CColor{25, 37, 39, 255})) << "the preset header";
    // At least 3% of the lane's pixels must differ from the background.
    EXPECT_GT(shareNotColored(*closed, lane, viewBackground), 0.03) << "grid, bars and playhead";

    // A left click on the header opens the list.
    editor->getFrame()->mouseDown(CPoint(700, 60), kLButton);
    auto open = writeFramePng(*editor->getFrame(), "editor-PitchCorrector-presets.png");
    // (800, 120) lies inside the list panel, which spans x 610–1045 and y 108–456.
    EXPECT_EQ(open->pixel(800, 120), (CColor{19, 29, 32, 255})) << "the list panel";
    EXPECT_EQ(open->pixel(700, 60), (CColor{25, 37, 39, 255})) << "the header over the dimming";
    // The dimming is painted with alpha 190, so the same lane pixel must come out darker than the
    // plain background.
    const CColor dimmed = open->pixel(static_cast<int>(lane.right) - 3, static_cast<int>(lane.top) + 3);
    EXPECT_LT(dimmed.red + dimmed.green + dimmed.blue, viewBackground.red + viewBackground.green + viewBackground.blue)
        << "the lane lies under the dimming";
}

TEST(PitchEditorNames, OnlyTheExactNameEditorMakesAnEditor) {
    PitchViewHost host;
    expectOnlyTheNameEditorMakesAnEditor(*host.controller, pitchResourceDirectory());
}

TEST(PitchEditorNames, EachCustomViewNameMakesItsOwnViewWithIdleCalls) {
    PitchViewHost host;
    UIAttributes attributes;
    // The unique_ptr takes ownership of each created view; a null result compares equal to nullptr
    // further down.
    auto make = [&](const char* name) {
        return std::unique_ptr<CView>(host.controller->createCustomView(name, attributes, nullptr, nullptr));
    };
    auto display = make("PitchDisplay");
    auto lane = make("ManualPitchGraph");
    auto panel = make("PitchPresetView");
    EXPECT_NE(dynamic_cast<PitchDisplay*>(display.get()), nullptr);
    EXPECT_NE(dynamic_cast<ManualPitchGraph*>(lane.get()), nullptr);
    ASSERT_NE(dynamic_cast<PitchPresetView*>(panel.get()), nullptr);
    // A freshly made panel starts closed, and a fresh lane is not dragging, with no last slot
    // (-1).
    EXPECT_FALSE(static_cast<PitchPresetView*>(panel.get())->isOpen());
    EXPECT_FALSE(static_cast<ManualPitchGraph*>(lane.get())->isDragging());
    EXPECT_EQ(static_cast<ManualPitchGraph*>(lane.get())->getLastSlot(), -1);
    for (CView* v : {display.get(), lane.get(), panel.get()}) {
        EXPECT_TRUE(v->wantsIdle());
        // Before any layout, each custom view has a 1-by-1 size.
        EXPECT_EQ(v->getViewSize(), CRect(0, 0, 1, 1));
    }
    // The first view is still alive while the second is made, so equal addresses would mean the
    // same object was returned.
    EXPECT_NE(make("PitchDisplay").get(), display.get()) << "a new view each time";
    // Matching is exact: different case, a trailing space, an empty string, other names and a null
    // name all give no view.
    for (const char* name : {"pitchdisplay", "PitchDisplay ", "FxGraph", "", "ManualPitch", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(make(name), nullptr) << (name != nullptr ? name : "(null)");
    }
}

}  // namespace
}  // namespace zantrel::test
