#include "plugins/pitch/pitch_editor.h"

#include <cstring>

#include "plugins/common/described_editor.h"
#include "plugins/pitch/manual_pitch_graph.h"
#include "plugins/pitch/pitch_display.h"
#include "plugins/pitch/pitch_preset_view.h"

namespace zantrel {

namespace {
constexpr EditorZoom kZoom{0.55, 0.72};
}  // namespace

Steinberg::IPlugView* pitchCreateEditor(const char* name, Steinberg::Vst::EditController* controller) {
    return openDescribedEditor(name, controller, "pitch.uidesc", kZoom);
}

VSTGUI::CView* pitchCreateCustomView(const char* name, Steinberg::Vst::EditController* controller) {
    if (name == nullptr || controller == nullptr) return nullptr;
    const VSTGUI::CRect& placeholder = kCustomViewPlaceholder;
    VSTGUI::CView* view = nullptr;
    if (std::strcmp(name, "PitchDisplay") == 0) {
        view = new PitchDisplay(placeholder, controller);
    } else if (std::strcmp(name, "ManualPitchGraph") == 0) {
        view = new ManualPitchGraph(placeholder, controller);
    } else if (std::strcmp(name, "PitchPresetView") == 0) {
        view = new PitchPresetView(placeholder, controller);
    }
    return withIdleCalls(view);
}

}  // namespace zantrel
