#pragma once
// The parameters an effect controller registers, from the kind's table: its
// controls (IDs 0 ..), Bypass (12) and its read-only meters (13 ..).

#include "dsp/fx_kind.h"
#include "platform/vst3/sdk/vstparameters.h"

namespace zantrel {

void fxRegisterParameters(FxKind kind, Steinberg::Vst::ParameterContainer& parameters);

}  // namespace zantrel
