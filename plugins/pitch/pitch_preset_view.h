#pragma once
// The preset panel, "PitchPresetView": a header naming the factory preset the
// current values match ("Custom" for none) and a list of the six presets that
// drops down over the editor. Choosing one sets its six values and turns the
// manual pitch lane off. The header and the list sit at fixed places in the
// parent's coordinates, so the view's rectangle must hold (610, 54, 1045, 456);
// while the list is open the view dims its whole rectangle and takes every
// click on it, while closed only clicks on the header.

#include "platform/gui/lib/view.h"
#include "platform/vst3/sdk/editcontroller.h"

namespace zantrel {

class PitchPresetView : public VSTGUI::CView {
public:
    // The header, the list panel and the first row, in the parent's coordinates.
    static constexpr VSTGUI::CRect kHeader{690, 54, 1045, 96};
    static constexpr VSTGUI::CRect kPanel{610, 108, 1045, 456};
    static constexpr double kFirstRowTop = 154;
    static constexpr double kRowPitch = 48;

    // `controller` is not owned and must outlive the view.
    PitchPresetView(const VSTGUI::CRect& size, Steinberg::Vst::EditController* controller);
    ~PitchPresetView() override;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = -1) override;
    // Redraws the header, or the whole view while the list is open, only
    // when its picture moved.
    void onIdle() override;

    // Edits each of the preset's six values that differs from the current one,
    // then turns Manual pitch off when it is on. An index outside 0..5 does nothing.
    void applyPreset(int index);
    // The row of pitchPresets the current values match, -1 for none (also
    // whenever Manual pitch is on).
    int currentPreset() const;
    bool isOpen() const { return open; }

private:
    void drawHeader(VSTGUI::CDrawContext& context, int current);

    Steinberg::Vst::EditController* controller;
    bool open = false;
};

}  // namespace zantrel
