#pragma once
// The pitch display, "PitchDisplay": a tuning meter that shows how far the
// sung pitch lies from the note it is tuned to, above a one-octave keyboard
// that shows and edits the twelve note targets. It reads the detected pitch,
// target note and confidence meters and the settings from the controller at
// each draw; the keyboard keeps to the bottom 57 points of the view.

#include "platform/gui/lib/view.h"
#include "platform/vst3/sdk/editcontroller.h"

namespace zantrel {

class PitchDisplay : public VSTGUI::CView {
public:
    // `controller` is not owned and must outlive the view.
    PitchDisplay(const VSTGUI::CRect& size, Steinberg::Vst::EditController* controller);
    ~PitchDisplay() override;

    void draw(VSTGUI::CDrawContext* context) override;
    // A left click on a key excludes an allowed note and always allows an
    // excluded one; a right click lets the note follow the scale again.
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    // Redraws the whole view when its picture moved.
    void onIdle() override;

private:
    Steinberg::Vst::EditController* controller;
};

}  // namespace zantrel
