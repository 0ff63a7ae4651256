/*
 * Builds the doubler's editor from its UI description and makes the two custom views that
 * description names. Both views are the one DoublerDisplay class, told apart only by the meters
 * flag passed to its constructor.
 */
#include "plugins/doubler/doubler_editor.h"

#include "plugins/common/description_editor.h"
#include "plugins/doubler/doubler_display.h"

namespace zantrel {

namespace {
constexpr double kMinZoom = 0.6;
constexpr double kOpeningZoom = 0.8;
}  // namespace

Steinberg::IPlugView* doublerCreateEditor(const char* name, Steinberg::Vst::EditController* controller) {
    return createDescriptionEditor(name, controller, "doubler.uidesc", kMinZoom, kOpeningZoom);
}

VSTGUI::CView* doublerCreateCustomView(const char* name, Steinberg::Vst::EditController* controller) {
    // A null controller gives no view at all, because each view reads the controller at every
    // draw.
    if (controller == nullptr) return nullptr;
    if (isViewName(name, "DoublerDisplay")) {
        return withIdleCalls(new DoublerDisplay(kCustomViewPlaceholder, controller, false));
    }
    if (isViewName(name, "DoublerMeters")) {
        return withIdleCalls(new DoublerDisplay(kCustomViewPlaceholder, controller, true));
    }
    return nullptr;
}

}  // namespace zantrel
