/*
 * Builds the pitch corrector's editor and its custom views by name, and returns null for any name
 * it does not know.
 */
#include "plugins/pitch/pitch_editor.h"

#include <cstring>

#include "platform/gui/vst3/vst3editor.h"
#include "plugins/pitch/manual_pitch_graph.h"
#include "plugins/pitch/pitch_display.h"
#include "plugins/pitch/pitch_preset_view.h"

namespace zantrel {

namespace {
constexpr double kMinZoom = 0.55;
constexpr double kOpeningZoom = 0.72;
}  // namespace

Steinberg::IPlugView* pitchCreateEditor(const char* name, Steinberg::Vst::EditController* controller) {
    if (name == nullptr || controller == nullptr || std::strcmp(name, "editor") != 0) return nullptr;
    auto* editor = new VSTGUI::AspectRatioVST3Editor(controller, "view", "pitch.uidesc");
    // The minimum zoom is set before the opening zoom, which lies above it.
    editor->setMinZoomFactor(kMinZoom);
    editor->setZoomFactor(kOpeningZoom);
    return editor;
}

VSTGUI::CView* pitchCreateCustomView(const char* name, Steinberg::Vst::EditController* controller) {
    if (name == nullptr || controller == nullptr) return nullptr;
    // A 1x1 rectangle; the editor gives each view its real size when it places it.
    const VSTGUI::CRect placeholder(0, 0, 1, 1);
    VSTGUI::CView* view = nullptr;
    if (std::strcmp(name, "PitchDisplay") == 0) {
        view = new PitchDisplay(placeholder, controller);
    } else if (std::strcmp(name, "ManualPitchGraph") == 0) {
        view = new ManualPitchGraph(placeholder, controller);
    } else if (std::strcmp(name, "PitchPresetView") == 0) {
        view = new PitchPresetView(placeholder, controller);
    }
    // Idle calls let PitchDisplay and ManualPitchGraph redraw through onIdle whenever their
    // picture changes.
    if (view != nullptr) view->setWantsIdle(true);
    return view;
}

}  // namespace zantrel
