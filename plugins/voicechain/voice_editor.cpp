#include "plugins/voicechain/voice_editor.h"

#include <cstring>

#include "plugins/common/described_editor.h"
#include "plugins/voicechain/signal_view.h"

namespace zantrel {

namespace {

constexpr EditorZoom kZoom{0.6, 0.8};

struct NamedMode {
    const char* name;
    SignalView::Mode mode;
};
constexpr NamedMode kViews[] = {{"ResponseGraph", SignalView::responseGraph},
                                {"DynamicsGraph", SignalView::dynamicsGraph},
                                {"SignalMeters", SignalView::meterPanel}};

}  // namespace

Steinberg::IPlugView* voiceCreateEditor(const char* name, Steinberg::Vst::EditController* controller) {
    return openDescribedEditor(name, controller, "voicechain.uidesc", kZoom);
}

VSTGUI::CView* voiceCreateCustomView(const char* name, Steinberg::Vst::EditController* controller) {
    if (name == nullptr || controller == nullptr) return nullptr;
    for (const NamedMode& view : kViews) {
        if (std::strcmp(name, view.name) == 0) {
            return withIdleCalls(new SignalView(kCustomViewPlaceholder, view.mode, controller));
        }
    }
    return nullptr;
}

}  // namespace zantrel
