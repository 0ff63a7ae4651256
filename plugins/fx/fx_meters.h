#pragma once
// The meter step at the end of an effect block: the kind's analysis read-outs
// as normalised meter values, sent to the host only when they moved.

#include <array>

#include "dsp/fx_engine.h"
#include "platform/vst3/abi/processor.h"
#include "plugins/common/meter_send.h"
#include "plugins/fx/fx_params.h"

namespace zantrel {

using FxMeterValues = std::array<double, kFxMeterSlots>;

inline constexpr double kFxMeterDeadBand = kMeterDeadBand;

// The kind's slots filled from the engine's read-outs, the others 0.
FxMeterValues fxMeterValues(const FxEngine& engine);

// Queues one point at offset 0 for every slot of the kind that moved
// (sendMeter, which also says how the cache follows).
void fxSendMeters(FxKind kind, const FxMeterValues& values, FxMeterValues& meterCache,
                  Steinberg::Vst::IParameterChanges* outputChanges);

}  // namespace zantrel
