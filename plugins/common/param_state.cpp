#include "plugins/common/param_state.h"

#include <cmath>

#include "platform/vst3/sdk/ibstreamer.h"

namespace zantrel {

using namespace Steinberg;

bool readParamState(IBStream* stream, std::span<double> values) {
    if (stream == nullptr) return false;
    IBStreamer reader(stream, kLittleEndian);
    uint32 version = 0;
    if (!reader.readInt32u(version) || version != kParamStateVersion) return false;
    for (double& slot : values) {
        double value = 0.0;
        if (!reader.readDouble(value) || !std::isfinite(value)) return false;
        // Only values outside 0..1 change, so a stored -0.0 comes back bit for bit.
        slot = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
    }
    return true;
}

bool writeParamState(IBStream* stream, std::span<const double> values) {
    if (stream == nullptr) return false;
    IBStreamer writer(stream, kLittleEndian);
    if (!writer.writeInt32u(kParamStateVersion)) return false;
    for (double value : values) {
        if (!writer.writeDouble(value)) return false;
    }
    return true;
}

}  // namespace zantrel
