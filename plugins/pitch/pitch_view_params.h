#pragma once
// How the pitch corrector's views meet their controller: they read values at
// draw and click time and keep no copies, and they edit in the host's order.

#include "platform/vst3/sdk/editcontroller.h"

namespace zantrel {

// The controller's value of `id` within 0..1; a value that is not a number
// (a host may hand a controller anything) reads as 0, which every view shows
// as "no reading" or the parameter's lowest step.
double pitchViewValue(Steinberg::Vst::EditController& controller, Steinberg::Vst::ParamID id);

// One edit as a user gesture: beginEdit, setParamNormalized and performEdit,
// endEdit.
void pitchViewEdit(Steinberg::Vst::EditController& controller, Steinberg::Vst::ParamID id, double value);

}  // namespace zantrel
