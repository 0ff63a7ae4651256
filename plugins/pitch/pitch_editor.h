#pragma once
// The pitch corrector's editor: the aspect-ratio editor on "pitch.uidesc",
// opened with the template "view", and the three views the description names.

#include "platform/gui/lib/view.h"
#include "platform/vst3/abi/controller.h"
#include "platform/vst3/sdk/editcontroller.h"

namespace zantrel {

// For the name "editor" exactly: a new editor (minimum zoom 0.55, then zoom
// 0.72) owned by the caller; null for a null or any other name.
Steinberg::IPlugView* pitchCreateEditor(const char* name, Steinberg::Vst::EditController* controller);

// For "PitchDisplay", "ManualPitchGraph" and "PitchPresetView" (exactly): a
// new view on (0, 0, 1, 1) with idle calls on, which the editor then places;
// null for a null or any other name.
VSTGUI::CView* pitchCreateCustomView(const char* name, Steinberg::Vst::EditController* controller);

}  // namespace zantrel
