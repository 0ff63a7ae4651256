#include "plugins/common/description_editor.h"

#include <cstring>

#include "platform/gui/vst3/vst3editor.h"

namespace zantrel {

Steinberg::IPlugView* createDescriptionEditor(const char* name, Steinberg::Vst::EditController* controller,
                                              const char* descriptionFile, double minZoom, double openingZoom) {
    if (controller == nullptr || !isViewName(name, "editor")) return nullptr;
    auto* editor = new VSTGUI::AspectRatioVST3Editor(controller, "view", descriptionFile);
    // Without its description the editor has nothing to show and no size; a
    // host given no view offers its own generic editor instead.
    if (!editor->isDescriptionLoaded()) {
        editor->release();
        return nullptr;
    }
    editor->setMinZoomFactor(minZoom);
    editor->setZoomFactor(openingZoom);
    return editor;
}

bool isViewName(const char* name, const char* wanted) { return name != nullptr && std::strcmp(name, wanted) == 0; }

}  // namespace zantrel
