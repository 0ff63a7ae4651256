#pragma once
// What every plug-in's editor shares: the aspect-ratio editor on the bundle's
// UI description, opened with the template "view", and the custom views its
// delegate makes for the names the description places.

#include "platform/gui/lib/view.h"
#include "platform/vst3/abi/controller.h"
#include "platform/vst3/sdk/editcontroller.h"

namespace zantrel {

struct EditorZoom {
    double minimum;  // the smallest the host may shrink the editor to
    double opening;  // the zoom it opens at
};

// For the name "editor" exactly: a new editor on `descriptionFile` (minimum
// zoom set first, then the opening zoom) owned by the caller; null for a null
// or any other name.
Steinberg::IPlugView* openDescribedEditor(const char* name, Steinberg::Vst::EditController* controller,
                                          const char* descriptionFile, EditorZoom zoom);

// Where a custom view starts; the editor then places it as the description says.
inline const VSTGUI::CRect kCustomViewPlaceholder{0, 0, 1, 1};

// A view just made for the description, with its idle calls switched on
// (each custom view redraws at every tick); null stays null.
VSTGUI::CView* withIdleCalls(VSTGUI::CView* view);

}  // namespace zantrel
