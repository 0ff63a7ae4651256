/*
 * Opens an effect's editor. It picks the UI description file for the build's kind and creates an
 * aspect-ratio editor on the template "view", with a set minimum zoom and opening zoom.
 */
#include "plugins/fx/fx_editor.h"

#include <cstring>

#include "platform/gui/vst3/vst3editor.h"

namespace zantrel {

namespace {
constexpr double kMinZoom = 0.6;
constexpr double kOpeningZoom = 0.8;
}  // namespace

const char* fxDescriptionFile(FxKind kind) {
    switch (kind) {
        case FxKind::harmony: return "harmony.uidesc";
        case FxKind::equalizer: return "vocal-eq.uidesc";
        case FxKind::autoKey: return "autokey.uidesc";
        case FxKind::vocoder: return "vocoder.uidesc";
        case FxKind::compressor: return "vocal-compressor.uidesc";
        case FxKind::deEsser: return "de-esser.uidesc";
        case FxKind::radioVoice: return "radio-voice.uidesc";
        case FxKind::autoWah: return "auto-wah.uidesc";
        case FxKind::reverb: return "vocal-reverb.uidesc";
        case FxKind::robotVox: return "robot-vox.uidesc";
        case FxKind::tremolo: return "pulse-tremolo.uidesc";
    }
    // Reached only for a kind value outside the listed cases.
    return "";
}

Steinberg::IPlugView* fxCreateEditor(const char* name, FxKind kind, Steinberg::Vst::EditController* controller) {
    // A null name, a null controller or any name other than "editor" gets no editor.
    if (name == nullptr || controller == nullptr || std::strcmp(name, "editor") != 0) return nullptr;
    auto* editor = new VSTGUI::AspectRatioVST3Editor(controller, "view", fxDescriptionFile(kind));
    editor->setMinZoomFactor(kMinZoom);
    editor->setZoomFactor(kOpeningZoom);
    return editor;
}

}  // namespace zantrel
