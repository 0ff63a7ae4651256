#include "plugins/common/meter_send.h"

#include <algorithm>
#include <cmath>

namespace zantrel {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {
constexpr double kRangeDb = 60.0;
constexpr double kSilentPeak = 1e-9;
}  // namespace

double peakMeterValue(double peak) {
    // Written so that a NaN peak reads as silence.
    const double db = 20.0 * std::log10(peak > kSilentPeak ? peak : kSilentPeak);
    return std::clamp((db + kRangeDb) / kRangeDb, 0.0, 1.0);
}

void sendMeter(IParameterChanges* outputChanges, ParamID id, double value, double& lastSent) {
    // The host receives only normalised values: a read-out gone NaN or
    // infinite (a broken input, an analysis gone wrong) counts as 0.
    value = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    if (std::fabs(value - lastSent) < kMeterDeadBand) return;
    lastSent = value;
    if (outputChanges == nullptr) return;
    int32 queueIndex = 0;
    if (IParamValueQueue* queue = outputChanges->addParameterData(id, queueIndex)) {
        int32 pointIndex = 0;
        queue->addPoint(0, value, pointIndex);
    }
}

}  // namespace zantrel
