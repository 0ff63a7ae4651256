#pragma once
// The 63 parameters the pitch corrector's controller registers, from the
// plug-in's parameter table, in ID order.

#include "platform/vst3/sdk/vstparameters.h"

namespace zantrel {

void pitchRegisterParameters(Steinberg::Vst::ParameterContainer& parameters);

}  // namespace zantrel
