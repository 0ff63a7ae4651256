#pragma once
// The manual pitch lane, "ManualPitchGraph": the 32 note slots of the
// 8-second loop as a piano roll from C2 to C7, one bar per set slot, and the
// playhead. Painting with the left button writes the note under the pointer
// into every slot the stroke crosses and turns Manual pitch on; the right
// button sets one slot back to "Auto".

#include <cstdint>

#include "platform/gui/lib/view.h"
#include "platform/vst3/sdk/editcontroller.h"

namespace zantrel {

class ManualPitchGraph : public VSTGUI::CView {
public:
    // `controller` is not owned and must outlive the view.
    ManualPitchGraph(const VSTGUI::CRect& size, Steinberg::Vst::EditController* controller);
    ~ManualPitchGraph() override;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    // A stroke the frame takes away (the editor closing) just ends.
    VSTGUI::CMouseEventResult onMouseCancel() override;
    // Redraws the whole view when its picture moved.
    void onIdle() override;

    // Writes the slot under `where` (and, in a stroke, every slot since the
    // last one) when the point lies on the grid.
    void paint(VSTGUI::CPoint where, const VSTGUI::CButtonState& buttons);

    bool isDragging() const { return dragging; }
    int32_t getLastSlot() const { return lastSlot; }

private:
    Steinberg::Vst::EditController* controller;
    bool dragging = false;  // a left-button stroke is in progress
    int32_t lastSlot = -1;  // painted last in this stroke; -1 none
};

}  // namespace zantrel
