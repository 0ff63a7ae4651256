#pragma once
// How a processor reports its meters: after each block, one point at sample
// offset 0 for each meter that moved far enough from the value last sent.

#include "platform/vst3/abi/processor.h"

namespace zantrel {

// A meter is sent once it moved this far from the value last taken as sent.
inline constexpr double kMeterDeadBand = 0.002;

// A block's largest absolute sample on the meter scale: -60..0 dBFS as 0..1.
double peakMeterValue(double peak);

// Queues `value` for meter `id` when it moved by at least the dead band from
// `lastSent`. Only values in 0..1 are sent: a non-finite one counts as 0,
// others are clamped. The cache takes the new value first, also when there is no
// output list or no queue can be had, so a value the host could not receive
// is not offered again while it stays put.
void sendMeter(Steinberg::Vst::IParameterChanges* outputChanges, Steinberg::Vst::ParamID id, double value,
               double& lastSent);

}  // namespace zantrel
