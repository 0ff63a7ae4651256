#pragma once
// The voice chain's editor: the aspect-ratio editor on "voicechain.uidesc",
// opened with the template "view", and the three signal views it places.

#include "platform/gui/lib/view.h"
#include "platform/vst3/abi/controller.h"
#include "platform/vst3/sdk/editcontroller.h"

namespace zantrel {

// For the name "editor" exactly: a new editor (minimum zoom 0.6, then zoom
// 0.8) owned by the caller; null for a null or any other name.
Steinberg::IPlugView* voiceCreateEditor(const char* name, Steinberg::Vst::EditController* controller);

// For "ResponseGraph", "DynamicsGraph" and "SignalMeters" (exactly): a new
// SignalView in that mode on (0, 0, 1, 1) with idle calls on, which the
// editor then places; null for a null or any other name.
VSTGUI::CView* voiceCreateCustomView(const char* name, Steinberg::Vst::EditController* controller);

}  // namespace zantrel
