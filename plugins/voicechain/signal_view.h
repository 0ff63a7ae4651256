#pragma once
// The voice chain's three views, one class in three modes: the response
// graph ("ResponseGraph", the high-pass and presence settings over frequency), the
// dynamics graph ("DynamicsGraph", the compressor's static curve with its
// threshold) and the meter panel ("SignalMeters", input peak, output peak and
// gain reduction as bars). They read the controller's values at each draw,
// keep nothing between draws, take no mouse input and redraw at an idle tick
// only when their picture moved.

#include <cstdint>

#include "platform/gui/lib/view.h"
#include "platform/vst3/sdk/editcontroller.h"

namespace zantrel {

namespace signalViewColors {
inline constexpr VSTGUI::CColor background{19, 16, 13, 255};
inline constexpr VSTGUI::CColor grid{63, 52, 44, 255};
inline constexpr VSTGUI::CColor unityLine{102, 85, 71, 255};
inline constexpr VSTGUI::CColor thresholdLine{230, 160, 55, 160};
inline constexpr VSTGUI::CColor dynamicsCurve{230, 160, 55, 255};  // also the input and output bars
inline constexpr VSTGUI::CColor responseCurve{255, 106, 32, 255};  // also the gain-reduction bar
inline constexpr VSTGUI::CColor barBackground{43, 32, 24, 255};
inline constexpr VSTGUI::CColor barOutline{104, 76, 56, 255};
}  // namespace signalViewColors

class SignalView : public VSTGUI::CView {
public:
    enum Mode : int32_t { responseGraph = 0, dynamicsGraph = 1, meterPanel = 2 };

    // `controller` is not owned and must outlive the view.
    SignalView(const VSTGUI::CRect& size, Mode mode, Steinberg::Vst::EditController* controller);
    ~SignalView() override;

    // Draws only inside the view's rectangle, whatever its size; a view too
    // small for its plot area shows its background alone.
    void draw(VSTGUI::CDrawContext* context) override;
    // Invalidates the whole view when its picture moved.
    void onIdle() override;

    Mode getMode() const { return mode; }

private:
    Mode mode;
    Steinberg::Vst::EditController* controller;
};

}  // namespace zantrel
