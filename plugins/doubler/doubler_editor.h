#pragma once
// The doubler's editor: the aspect-ratio editor on "doubler.uidesc", opened
// with the template "view", and the two views the description names.

#include "platform/gui/lib/view.h"
#include "platform/vst3/abi/controller.h"
#include "platform/vst3/sdk/editcontroller.h"

namespace zantrel {

// For the name "editor" exactly: a new editor (minimum zoom 0.6, then zoom
// 0.8) owned by the caller; null for a null or any other name.
Steinberg::IPlugView* doublerCreateEditor(const char* name, Steinberg::Vst::EditController* controller);

// "DoublerDisplay" gives the voice display, "DoublerMeters" the meter panel
// (exactly): a new view on (0, 0, 1, 1) with idle calls on, which the editor
// then places; null for a null or any other name.
VSTGUI::CView* doublerCreateCustomView(const char* name, Steinberg::Vst::EditController* controller);

}  // namespace zantrel
