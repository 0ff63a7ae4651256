#pragma once
// The effect graph: one custom view, "FxGraph", that every effect editor
// shows. It reads its kind's controls and meters from the controller at each
// draw and keeps nothing between draws; an idle tick redraws it whole, only
// when its picture moved.

#include "dsp/fx_kind.h"
#include "platform/gui/lib/view.h"
#include "platform/vst3/sdk/editcontroller.h"

namespace zantrel {

// The graphs' colours.
namespace fxGraphColors {
inline constexpr VSTGUI::CColor background{13, 17, 20, 255};
inline constexpr VSTGUI::CColor grid{48, 62, 64, 255};
inline constexpr VSTGUI::CColor accentOrange{248, 101, 29, 255};
inline constexpr VSTGUI::CColor teal{96, 212, 198, 255};
inline constexpr VSTGUI::CColor gold{239, 166, 68, 255};
inline constexpr VSTGUI::CColor rowText{236, 229, 222, 255};
inline constexpr VSTGUI::CColor noteNameText{232, 226, 222, 255};
}  // namespace fxGraphColors

class FxGraph : public VSTGUI::CView {
public:
    // `controller` is not owned and must outlive the view; `kind` is the build's.
    FxGraph(const VSTGUI::CRect& size, Steinberg::Vst::EditController* controller, FxKind kind);
    ~FxGraph() override;

    // The frame, then the kind's picture; the dirty flag is left as it is.
    void draw(VSTGUI::CDrawContext* context) override;
    // Invalidates the whole view when its picture moved.
    void onIdle() override;

private:
    Steinberg::Vst::EditController* controller;
    FxKind kind;
};

// The view for a custom-view name: a new FxGraph with idle calls on for
// "FxGraph" (exactly), null for anything else.
VSTGUI::CView* fxCreateGraphView(const char* name, Steinberg::Vst::EditController* controller, FxKind kind);

// What a picture draws in: the view rectangle taken once at the start of the draw.
struct FxGraphArea {
    double l, t, r, b, w, h;
};

// The grid every kind draws first; leaves the frame colour accent orange, 2 wide.
void drawFxGraphFrame(VSTGUI::CDrawContext& context, const FxGraphArea& area);
// The pictures computed from control values (equalizer, radio voice, auto
// wah, compressor, de-esser, reverb, robot vox, tremolo); false for the others.
bool drawFxGraphCurve(FxKind kind, VSTGUI::CDrawContext& context, const FxGraphArea& area,
                      Steinberg::Vst::IEditController& controller);
// The read-outs of meter values (harmony, autoKey, vocoder); false for the others.
bool drawFxGraphReadout(FxKind kind, VSTGUI::CDrawContext& context, const FxGraphArea& area,
                        Steinberg::Vst::IEditController& controller);

}  // namespace zantrel
