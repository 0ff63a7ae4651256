#pragma once
// The doubler's two views, one class: the voice display ("DoublerDisplay"),
// a decorative picture of the two doubled voices whose height follows the
// voice meters and whose spread follows Width, and the meter panel
// ("DoublerMeters"), four horizontal level bars. Both read the controller at
// each draw, keep nothing between draws, redraw at an idle tick only when
// their picture moved and take no mouse input.

#include "platform/gui/lib/view.h"
#include "platform/vst3/sdk/editcontroller.h"

namespace zantrel {

namespace doublerColors {
inline constexpr VSTGUI::CColor background{20, 17, 15, 255};
inline constexpr VSTGUI::CColor grid{69, 56, 47, 255};
inline constexpr VSTGUI::CColor barBackground{64, 47, 36, 255};
inline constexpr VSTGUI::CColor mainLevel{249, 101, 30, 255};   // input and output bars, voice A trace
inline constexpr VSTGUI::CColor voiceLevel{230, 160, 55, 255};  // voice bars, voice B trace
inline constexpr VSTGUI::CColor centreMarker{245, 233, 221, 180};
}  // namespace doublerColors

class DoublerDisplay : public VSTGUI::CView {
public:
    // `controller` is not owned and must outlive the view; `meters` picks the
    // meter panel, otherwise the voice display.
    DoublerDisplay(const VSTGUI::CRect& size, Steinberg::Vst::EditController* controller, bool meters);
    ~DoublerDisplay() override;

    void draw(VSTGUI::CDrawContext* context) override;
    // Redraws the whole view when its picture moved.
    void onIdle() override;

    bool isMeterPanel() const { return meters; }

private:
    Steinberg::Vst::EditController* controller;
    bool meters;
};

}  // namespace zantrel
