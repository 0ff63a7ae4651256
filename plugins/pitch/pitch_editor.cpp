#include "plugins/pitch/pitch_editor.h"

#include "plugins/common/description_editor.h"
#include "plugins/pitch/manual_pitch_graph.h"
#include "plugins/pitch/pitch_display.h"
#include "plugins/pitch/pitch_preset_view.h"

namespace zantrel {

namespace {
constexpr double kMinZoom = 0.55;
constexpr double kOpeningZoom = 0.72;
}  // namespace

Steinberg::IPlugView* pitchCreateEditor(const char* name, Steinberg::Vst::EditController* controller) {
    return createDescriptionEditor(name, controller, "pitch.uidesc", kMinZoom, kOpeningZoom);
}

VSTGUI::CView* pitchCreateCustomView(const char* name, Steinberg::Vst::EditController* controller) {
    if (controller == nullptr) return nullptr;
    if (isViewName(name, "PitchDisplay")) return withIdleCalls(new PitchDisplay(kCustomViewPlaceholder, controller));
    if (isViewName(name, "ManualPitchGraph")) {
        return withIdleCalls(new ManualPitchGraph(kCustomViewPlaceholder, controller));
    }
    if (isViewName(name, "PitchPresetView")) {
        return withIdleCalls(new PitchPresetView(kCustomViewPlaceholder, controller));
    }
    return nullptr;
}

}  // namespace zantrel
