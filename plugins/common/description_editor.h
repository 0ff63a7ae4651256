#pragma once
// Opening a plug-in's editor: the aspect-ratio editor on the bundle's UI
// description, with the template "view", and the custom views it asks the
// controller for.

#include "platform/gui/lib/view.h"
#include "platform/vst3/abi/controller.h"
#include "platform/vst3/sdk/editcontroller.h"

namespace zantrel {

// For the name "editor" exactly: a new editor on `descriptionFile`, its
// minimum zoom set first and then its opening zoom, owned by the caller;
// null for a null or any other name, and when the description file or its
// template is missing or unreadable.
Steinberg::IPlugView* createDescriptionEditor(const char* name, Steinberg::Vst::EditController* controller,
                                              const char* descriptionFile, double minZoom, double openingZoom);

// True when a custom-view name is `wanted` exactly (case and blanks count).
bool isViewName(const char* name, const char* wanted);

// Where a new custom view starts; the editor then places it as the description says.
inline const VSTGUI::CRect kCustomViewPlaceholder{0, 0, 1, 1};

// A custom view as the editor gets it: idle calls on, so it follows its values at every tick.
inline VSTGUI::CView* withIdleCalls(VSTGUI::CView* view) {
    if (view != nullptr) view->setWantsIdle(true);
    return view;
}

}  // namespace zantrel
