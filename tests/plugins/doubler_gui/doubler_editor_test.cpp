// The doubler's editor offscreen, as built from doubler.uidesc: size and
// zoom, a control for every parameter and a read-out for every meter, the
// meter labels and read-outs beside their bars, a layout without overlaps or
// clipped text, controls following the host, what each idle tick redraws,
// and a picture of the editor at work.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/controls/knob.h"
#include "platform/gui/controls/param_display.h"
#include "plugins/doubler/doubler_display.h"
#include "tests/platform/gui_support/editor_checks.h"
#include "tests/platform/gui_support/view_pictures.h"
#include "tests/plugins/doubler_gui/doubler_test_controller.h"
#include "tests/support/edit_gestures.h"

namespace zantrel::test {
namespace {

using namespace VSTGUI;
using namespace Steinberg;
using namespace Steinberg::Vst;

CRect rectOfView(const std::vector<std::pair<CView*, CRect>>& views, bool meters) {
    for (const auto& [v, r] : views) {
        auto* display = dynamic_cast<DoublerDisplay*>(v);
        if (display != nullptr && display->isMeterPanel() == meters) return r;
    }
    return {};
}

using DoublerEditor = EditorFixture<DoublerViewHost, doublerResourceDirectory>;

TEST_F(DoublerEditor, OpensAtZoomPointEightAndShrinksToPointSix) {
    expectEditorSizes(made, {0.6, 0.8, CPoint(720, 476), 576, 381, 432, 286});
}

// Each of the ten controls and Bypass has one control the user can move; the
// knobs' values and the four meters have read-outs; the two views are there once.
TEST_F(DoublerEditor, EveryParameterHasItsControlAndEveryMeterItsReadOut) {
    ASSERT_TRUE(editor->open());
    std::map<int32_t, int> editable, readOnly;
    int voiceDisplays = 0, meterPanels = 0;
    for (const auto& [v, r] : views()) {
        if (auto* display = dynamic_cast<DoublerDisplay*>(v)) {
            ++(display->isMeterPanel() ? meterPanels : voiceDisplays);
            EXPECT_TRUE(display->wantsIdle());
        }
        auto* control = dynamic_cast<CControl*>(v);
        if (control == nullptr || dynamic_cast<CTextLabel*>(v) != nullptr) continue;
        EXPECT_EQ(control->getListener(), editor) << "control " << control->getTag() << " is not bound";
        ++(control->getMouseEnabled() ? editable : readOnly)[control->getTag()];
    }
    EXPECT_EQ(voiceDisplays, 1);
    EXPECT_EQ(meterPanels, 1);
    std::map<int32_t, int> oneEach, shown;
    for (int32_t id = 0; id <= 10; ++id) oneEach[id] = 1;
    for (int32_t id = 0; id <= 14; ++id) {
        if (id != 10) shown[id] = 1;
    }
    EXPECT_EQ(editable, oneEach);
    EXPECT_EQ(readOnly, shown);
    EXPECT_TRUE(editor->getUIDescription().warnings().empty());
}

// The meter panel draws bar k at 7 + 24·k from its top, 13 high: each meter's
// label and read-out lie level with its bar.
TEST_F(DoublerEditor, MeterLabelsAndReadOutsSitLevelWithTheirBars) {
    ASSERT_TRUE(editor->open());
    const auto all = views();
    const CRect panel = rectOfView(all, true);
    ASSERT_GE(panel.getHeight(), 7 + 24 * 3 + 13 + 7) << "room for four bars";
    const char* titles[4] = {"INPUT", "OUTPUT", "VOICE A", "VOICE B"};
    for (int k = 0; k < 4; ++k) {
        const double barMiddle = panel.top + 7 + 24 * k + 6.5;
        int labels = 0, readOuts = 0;
        for (const auto& [v, r] : all) {
            if (!(r.top <= barMiddle && barMiddle <= r.bottom)) continue;
            if (auto* label = dynamic_cast<CTextLabel*>(v)) {
                labels += label->getDisplayText() == titles[k] && r.right <= panel.left;
            } else if (auto* display = dynamic_cast<CParamDisplay*>(v)) {
                readOuts += display->getTag() == 11 + k && r.left >= panel.right;
            }
        }
        EXPECT_EQ(labels, 1) << titles[k] << " left of its bar";
        EXPECT_EQ(readOuts, 1) << titles[k] << " read-out right of its bar";
    }
}

TEST_F(DoublerEditor, LayoutHasNoOverlapsAndNoClippedText) {
    ASSERT_TRUE(editor->open());
    expectTidyLayout(*editor->getFrame());
}

TEST_F(DoublerEditor, ControlsFollowValuesTheHostSets) {
    ASSERT_TRUE(editor->open());
    expectControlsFollowTheHost(*editor, *host.controller);
    EXPECT_TRUE(host.handler->edits().empty()) << "following the host is no edit";
}

TEST_F(DoublerEditor, TheBypassButtonEditsBypass) {
    ASSERT_TRUE(editor->open());
    ASSERT_TRUE(clickButton(*editor, 10));
    EXPECT_EQ(editGestures(*host.handler), (std::vector<EditGesture>{{10, 1.0}}));
    EXPECT_EQ(host.controller->getParamNormalized(10), 1.0);
}

// An idle tick redraws nothing while nothing moves; a meter redraws the
// meter panel at the next tick, Width the voice display.
TEST_F(DoublerEditor, AnIdleTickRedrawsOnlyTheViewsWhosePictureMoved) {
    ASSERT_TRUE(editor->open());
    const auto all = views();
    EXPECT_TRUE(redrawnByOneTick(*editor).isEmpty());
    EXPECT_TRUE(redrawnByOneTick(*editor).isEmpty()) << "nothing moved";

    host.controller->setParamNormalized(12, 0.9);  // output peak
    EXPECT_TRUE(covers(redrawnByOneTick(*editor), rectOfView(all, true)));
    EXPECT_TRUE(redrawnByOneTick(*editor).isEmpty()) << "the meter rests";
}

TEST_F(DoublerEditor, PictureOfTheEditorAtWork) {
    for (const auto& [id, value] : std::map<ParamID, double>{{11, 0.86}, {12, 0.9}, {13, 0.71}, {14, 0.64}}) {
        host.controller->setParamNormalized(id, value);
    }
    ASSERT_TRUE(editor->open());
    editor->getFrame()->setZoom(1.0);
    editor->idle();
    const auto all = views();
    const CRect voices = rectOfView(all, false);
    const CRect panel = rectOfView(all, true);
    auto picture = writeFramePng(*editor->getFrame(), "editor-Doubler.png");
    const CColor background{20, 17, 15, 255};
    EXPECT_EQ(picture->pixel(static_cast<int>(voices.left) + 2, static_cast<int>(voices.top) + 2), background);
    EXPECT_GT(shareNotColored(*picture, voices, background), 0.03) << "grid and traces";
    // The input bar (0.86 of 108) is drawn, and its background beyond it.
    const int y = static_cast<int>(panel.top) + 13;
    EXPECT_EQ(picture->pixel(static_cast<int>(panel.left) + 10, y), (CColor{249, 101, 30, 255}));
    EXPECT_EQ(picture->pixel(static_cast<int>(panel.right) - 9, y), (CColor{64, 47, 36, 255}));
    EXPECT_EQ(picture->pixel(3, 3), (CColor{29, 25, 22, 255})) << "the panel";
}

TEST(DoublerEditorNames, OnlyTheExactNameEditorMakesAnEditor) {
    DoublerViewHost host;
    expectOnlyTheNameEditorMakesAnEditor(*host.controller, doublerResourceDirectory());
}

TEST(DoublerEditorNames, EachCustomViewNameMakesItsViewWithIdleCalls) {
    DoublerViewHost host;
    UIAttributes attributes;
    auto make = [&](const char* name) {
        return std::unique_ptr<CView>(host.controller->createCustomView(name, attributes, nullptr, nullptr));
    };
    auto voices = make("DoublerDisplay");
    auto meters = make("DoublerMeters");
    ASSERT_NE(dynamic_cast<DoublerDisplay*>(voices.get()), nullptr);
    ASSERT_NE(dynamic_cast<DoublerDisplay*>(meters.get()), nullptr);
    EXPECT_FALSE(static_cast<DoublerDisplay*>(voices.get())->isMeterPanel());
    EXPECT_TRUE(static_cast<DoublerDisplay*>(meters.get())->isMeterPanel());
    for (CView* v : {voices.get(), meters.get()}) {
        EXPECT_TRUE(v->wantsIdle());
        EXPECT_EQ(v->getViewSize(), CRect(0, 0, 1, 1));
    }
    EXPECT_NE(make("DoublerMeters").get(), meters.get()) << "a new view each time";
    for (const char* name : {"doublerdisplay", "DoublerDisplay ", "DoublerMeter", "FxGraph", "",
                             static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(make(name), nullptr) << (name != nullptr ? name : "(null)");
    }
}

}  // namespace
}  // namespace zantrel::test
