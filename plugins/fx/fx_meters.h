#pragma once
// The meter step at the end of an effect block: the kind's analysis read-outs
// as normalised meter values, sent to the host only when they moved.

#include <array>

#include "dsp/fx_engine.h"
#include "platform/vst3/abi/processor.h"
#include "plugins/fx/fx_params.h"

namespace zantrel {

using FxMeterValues = std::array<double, kFxMeterSlots>;

// A meter is sent once it moved this far from the value last taken as sent.
inline constexpr double kFxMeterDeadBand = 0.002;

// The kind's slots filled from the engine's read-outs, the others 0.
FxMeterValues fxMeterValues(const FxEngine& engine);

// Queues one point at offset 0 for every slot of the kind that moved. Only
// values in 0..1 are sent: a non-finite one counts as 0, others are clamped. The
// cache takes the new value first, also when no queue can be had, so a value
// the host could not receive is not offered again while it stays put.
void fxSendMeters(FxKind kind, const FxMeterValues& values, FxMeterValues& meterCache,
                  Steinberg::Vst::IParameterChanges* outputChanges);

}  // namespace zantrel
