/*
 * Opens the aspect-ratio editor only for the name "editor" and switches on idle calls for custom
 * views.
 */
#include "plugins/common/described_editor.h"

#include <cstring>

#include "platform/gui/vst3/vst3editor.h"

namespace zantrel {

Steinberg::IPlugView* openDescribedEditor(const char* name, Steinberg::Vst::EditController* controller,
                                          const char* descriptionFile, EditorZoom zoom) {
    // The null checks come first so strcmp never sees a null name; the match is exact.
    if (name == nullptr || controller == nullptr || std::strcmp(name, "editor") != 0) return nullptr;
    auto* editor = new VSTGUI::AspectRatioVST3Editor(controller, "view", descriptionFile);
    editor->setMinZoomFactor(zoom.minimum);
    editor->setZoomFactor(zoom.opening);
    return editor;
}

VSTGUI::CView* withIdleCalls(VSTGUI::CView* view) {
    if (view != nullptr) view->setWantsIdle(true);
    return view;
}

}  // namespace zantrel
