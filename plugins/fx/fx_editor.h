#pragma once
// The effect family's editor: the aspect-ratio editor on the build's UI
// description, opened with the template "view".

#include "dsp/fx_kind.h"
#include "platform/vst3/abi/controller.h"
#include "platform/vst3/sdk/editcontroller.h"

namespace zantrel {

// The build's description file among the bundle's resources ("harmony.uidesc", ...).
const char* fxDescriptionFile(FxKind kind);

// For the name "editor" exactly: a new editor (minimum zoom 0.6, then zoom
// 0.8) owned by the caller; null for a null or any other name.
Steinberg::IPlugView* fxCreateEditor(const char* name, FxKind kind, Steinberg::Vst::EditController* controller);

}  // namespace zantrel
