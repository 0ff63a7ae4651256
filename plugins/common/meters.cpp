/*
 * Maps a peak onto a 0..1 meter spanning -60..0 dBFS and queues a meter point only when the value
 * moved by the dead band. A peak of 0.1 is -20 dB, giving (-20 + 60) / 60 = 0.667; a peak at or
 * below 1e-9 reads as 0.
 */
#include "plugins/common/meters.h"

#include <algorithm>

namespace zantrel {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr double kFloorDb = -60.0;
constexpr double kSilentPeak = 1e-9;

}  // namespace

double peakMeterValue(double peak) {
    const double db = 20.0 * std::log10(std::max(peak, kSilentPeak));
    return std::clamp((db - kFloorDb) / -kFloorDb, 0.0, 1.0);
}

void sendMeter(ParamID id, double value, double& last, IParameterChanges* outputChanges) {
    if (std::fabs(value - last) < kMeterDeadBand) return;
    // The cache is updated before the null check, so a value with no output list counts as sent
    // and is not retried while it stays put.
    last = value;
    if (outputChanges == nullptr) return;
    int32 queueIndex = 0;
    if (IParamValueQueue* queue = outputChanges->addParameterData(id, queueIndex)) {
        int32 pointIndex = 0;
        queue->addPoint(0, value, pointIndex);
    }
}

}  // namespace zantrel
