#pragma once
// How the plug-ins' custom views meet their controller: they read values at
// draw and click time and keep no copies, and they edit in the host's order.
// A value that is not a number (a host may hand a controller anything) reads
// as 0, so no view ever turns one into a coordinate or an index.

#include "platform/vst3/sdk/editcontroller.h"

namespace zantrel {

// The controller's value of `id` within 0..1; not a number reads as 0, which
// every view shows as "no reading" or the parameter's lowest step.
double viewValue(Steinberg::Vst::EditController& controller, Steinberg::Vst::ParamID id);

// The same without the clamp, for drawings that take the value as it is;
// still 0 for a value that is not a number.
double viewRawValue(Steinberg::Vst::IEditController& controller, Steinberg::Vst::ParamID id);

// One edit as a user gesture: beginEdit, setParamNormalized and performEdit,
// endEdit.
void viewEdit(Steinberg::Vst::EditController& controller, Steinberg::Vst::ParamID id, double value);

}  // namespace zantrel
