/*
 * Builds the voice chain's editor from "voicechain.uidesc" with its zoom limits, and turns
 * custom-view names into SignalViews. A name in the table gets a new view in the matching mode
 * with idle calls enabled; any other name, or a null controller, gets null.
 */
#include "plugins/voicechain/voice_editor.h"

#include "plugins/common/description_editor.h"
#include "plugins/voicechain/signal_view.h"

namespace zantrel {

namespace {

constexpr double kMinZoom = 0.6;
constexpr double kOpeningZoom = 0.8;

struct NamedMode {
    const char* name;
    SignalView::Mode mode;
};
// Names are compared through isViewName in table order; the first match decides the mode.
constexpr NamedMode kViews[] = {{"ResponseGraph", SignalView::responseGraph},
                                {"DynamicsGraph", SignalView::dynamicsGraph},
                                {"SignalMeters", SignalView::meterPanel}};

}  // namespace

Steinberg::IPlugView* voiceCreateEditor(const char* name, Steinberg::Vst::EditController* controller) {
    return createDescriptionEditor(name, controller, "voicechain.uidesc", kMinZoom, kOpeningZoom);
}

VSTGUI::CView* voiceCreateCustomView(const char* name, Steinberg::Vst::EditController* controller) {
    // Refused because every SignalView draw dereferences the controller.
    if (controller == nullptr) return nullptr;
    for (const NamedMode& view : kViews) {
        if (isViewName(name, view.name)) {
            return withIdleCalls(new SignalView(kCustomViewPlaceholder, view.mode, controller));
        }
    }
    return nullptr;
}

}  // namespace zantrel
