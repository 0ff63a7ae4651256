#pragma once
// Meters travel to the host as read-only output parameters, one point at
// offset 0 after a block, and only when they moved. Peak meters show a
// block's largest sample on a -60..0 dBFS scale; falling meters sink
// slowly instead of dropping at once.

#include <array>
#include <cmath>
#include <cstddef>

#include "platform/vst3/abi/processor.h"

namespace zantrel {

// A meter is sent once it moved this far from the value last taken as sent.
inline constexpr double kMeterDeadBand = 0.002;
// A falling meter keeps at least this share of its last value per block.
inline constexpr double kMeterFallOff = 0.82;

// A block's peak as 0..1 for -60..0 dBFS; silence reads 0.
double peakMeterValue(double peak);

// Queues `value` for meter `id` when it differs from `last` by at least the
// dead band. `last` takes the value first, also when there is no output
// changes object or no queue, so a value the host could not receive is not
// offered again while it stays put.
void sendMeter(Steinberg::Vst::ParamID id, double value, double& last,
               Steinberg::Vst::IParameterChanges* outputChanges);

// Meters firstId, firstId + 1, ... in order: each value is first raised to
// the fall-off of its last value, then sent as sendMeter does.
template <size_t N>
void sendFallingMeters(const std::array<double, N>& values, std::array<double, N>& last,
                       Steinberg::Vst::ParamID firstId, Steinberg::Vst::IParameterChanges* outputChanges) {
    for (size_t i = 0; i < N; ++i) {
        const double value = std::fmax(values[i], kMeterFallOff * last[i]);
        sendMeter(firstId + static_cast<Steinberg::Vst::ParamID>(i), value, last[i], outputChanges);
    }
}

}  // namespace zantrel
