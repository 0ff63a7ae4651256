// The voice chain's editor offscreen, as built from voicechain.uidesc: size
// and zoom, a control for every parameter and a display for every meter, the
// three signal views, a layout without overlaps or clipped text, controls
// following the host, a knob edit in the host's order, what each idle tick
// redraws, and a picture written for a look by eye.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include "platform/gui/controls/knob.h"
#include "platform/gui/controls/param_display.h"
#include "plugins/voicechain/signal_view.h"
#include "tests/platform/gui_support/editor_checks.h"
#include "tests/platform/gui_support/view_pictures.h"
#include "tests/plugins/voicechain_support/voice_test_controller.h"
#include "tests/support/edit_gestures.h"

namespace zantrel::test {
namespace {

using namespace VSTGUI;
using namespace Steinberg;
using namespace Steinberg::Vst;

class VoiceEditor : public EditorFixture<VoiceViewHost, voiceResourceDirectory> {
protected:
    std::map<int, CRect> signalViews() {
        std::map<int, CRect> out;
        for (const auto& [v, r] : views()) {
            if (auto* s = dynamic_cast<SignalView*>(v)) out[s->getMode()] = r;
        }
        return out;
    }
};

TEST_F(VoiceEditor, OpensAtZoomPointEightAndShrinksToPointSix) {
    expectEditorSizes(made, {0.6, 0.8, CPoint(800, 540), 640, 432, 480, 324});
}

// Every control has one knob or button with its value shown under it; each
// meter its bar in the panel and a read-only display of its value.
TEST_F(VoiceEditor, EveryParameterHasItsControlAndEveryMeterItsDisplay) {
    ASSERT_TRUE(editor->open());
    const auto [editable, readOnly] = boundControls(*editor);
    std::map<int32_t, int> oneEach, shown;
    for (int32_t id = 0; id <= 9; ++id) oneEach[id] = 1;
    for (int32_t id = 0; id <= 12; ++id) shown[id] = id == 9 ? 0 : 1;
    std::erase_if(shown, [](const auto& entry) { return entry.second == 0; });
    EXPECT_EQ(editable, oneEach);
    EXPECT_EQ(readOnly, shown) << "the value under each knob, and the three meters";
    const auto signal = signalViews();
    EXPECT_EQ(signal.size(), 3u) << "the response graph, the dynamics graph and the meter panel";
    EXPECT_GE(signal.at(SignalView::meterPanel).getHeight(), 10 + 10 + 41 * 2 + 18 + 10) << "room for the three bars";
    EXPECT_TRUE(editor->getUIDescription().warnings().empty());
}

TEST_F(VoiceEditor, LayoutHasNoOverlapsAndNoClippedText) {
    ASSERT_TRUE(editor->open());
    expectTidyLayout(*editor->getFrame());
}

TEST_F(VoiceEditor, ControlsFollowValuesTheHostSets) {
    ASSERT_TRUE(editor->open());
    expectControlsFollowTheHost(*editor, *host.controller);
    EXPECT_TRUE(host.handler->edits().empty()) << "following the host is no edit";
}

TEST_F(VoiceEditor, AKnobDragEditsThroughTheControllerInTheHostsOrder) {
    ASSERT_TRUE(editor->open());
    CKnob* presence = nullptr;
    for (const auto& [v, r] : views()) {
        if (auto* k = dynamic_cast<CKnob*>(v); k != nullptr && k->getTag() == 6) presence = k;
    }
    ASSERT_NE(presence, nullptr);
    CFrame* frame = editor->getFrame();
    const CPoint centre = presence->localToFrame(presence->getViewSize().getCenter());
    const double zoom = frame->getZoom();
    auto window = [&](double dy) { return CPoint(centre.x * zoom, (centre.y + dy) * zoom); };
    frame->mouseDown(window(0), kLButton);
    frame->mouseMoved(window(-20), kLButton);
    frame->mouseMoved(window(-45), kLButton);
    frame->mouseUp(window(-45), kLButton);

    EXPECT_GE(host.handler->edits().size(), 4u) << "a perform for each move";
    EXPECT_NEAR(dragGestureValue(*host.handler, 6), 0.5 + 45.0 / CKnob::kDragRange, 1e-6);
    EXPECT_NEAR(host.controller->getParamNormalized(6), 0.5 + 45.0 / CKnob::kDragRange, 1e-6);
}

// An idle tick redraws nothing while nothing moves; a meter redraws the
// meter panel at the next tick, not the graphs.
TEST_F(VoiceEditor, AnIdleTickRedrawsOnlyTheViewsWhosePictureMoved) {
    ASSERT_TRUE(editor->open());
    const auto signal = signalViews();
    EXPECT_TRUE(redrawnByOneTick(*editor).isEmpty());
    EXPECT_TRUE(redrawnByOneTick(*editor).isEmpty()) << "nothing moved";

    host.controller->setParamNormalized(10, 0.8);
    const CRect dirty = redrawnByOneTick(*editor);
    EXPECT_TRUE(covers(dirty, signal.at(SignalView::meterPanel)));
    EXPECT_FALSE(dirty.rectOverlap(signal.at(SignalView::responseGraph)));
    EXPECT_FALSE(dirty.rectOverlap(signal.at(SignalView::dynamicsGraph)));
}

TEST_F(VoiceEditor, PictureShowsTheCurvesAndTheBars) {
    host.controller->setParamNormalized(0, 0.6);     // high-pass 200 Hz
    host.controller->setParamNormalized(6, 0.8);     // presence +7.2 dB
    host.controller->setParamNormalized(2, 0.55);    // threshold -27 dB
    host.controller->setParamNormalized(3, 5.0 / 11);  // ratio 6:1
    host.controller->setParamNormalized(10, 0.8);
    host.controller->setParamNormalized(11, 0.7);
    host.controller->setParamNormalized(12, 0.25);
    ASSERT_TRUE(editor->open());
    editor->getFrame()->setZoom(1.0);
    editor->idle();
    auto image = writeFramePng(*editor->getFrame(), "editor-VoiceChain.png");
    const auto signal = signalViews();
    for (const auto& [mode, r] : signal) {
        EXPECT_EQ(image->pixel(static_cast<int>(r.left) + 3, static_cast<int>(r.top) + 3), signalViewColors::background)
            << "mode " << mode;
        EXPECT_GT(shareNotColored(*image, r, signalViewColors::background), 0.02) << "mode " << mode;
    }
    const CRect meters = signal.at(SignalView::meterPanel);
    const double x0 = meters.left + 10, w = meters.getWidth() - 20, y0 = meters.top + 10;
    auto barPixel = [&](int k, double share) {
        return image->pixel(static_cast<int>(x0 + w * share), static_cast<int>(y0 + 10 + 41 * k + 9));
    };
    EXPECT_EQ(barPixel(0, 0.7), signalViewColors::dynamicsCurve) << "input at 0.8";
    EXPECT_EQ(barPixel(0, 0.9), signalViewColors::barBackground);
    EXPECT_EQ(barPixel(1, 0.6), signalViewColors::dynamicsCurve) << "output at 0.7";
    EXPECT_EQ(barPixel(2, 0.2), signalViewColors::responseCurve) << "gain reduction at 0.25";
    EXPECT_EQ(barPixel(2, 0.3), signalViewColors::barBackground);
}

TEST(VoiceEditorNames, OnlyTheExactNameEditorMakesAnEditor) {
    VoiceViewHost host;
    expectOnlyTheNameEditorMakesAnEditor(*host.controller, voiceResourceDirectory());
}

}  // namespace
}  // namespace zantrel::test
