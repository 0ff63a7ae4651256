/*
 * Reads and writes the state's pieces through a little-endian IBStreamer made anew in each call,
 * so each call carries on from the stream's current position.
 */
#include "plugins/common/state_stream.h"

#include <cmath>

#include "platform/vst3/sdk/ibstreamer.h"

namespace zantrel {

using namespace Steinberg;

bool readStateVersion(IBStream* stream, uint32& version) {
    if (stream == nullptr) return false;
    IBStreamer reader(stream, kLittleEndian);
    return reader.readInt32u(version);
}

bool readStateValues(IBStream* stream, std::span<double> slots) {
    if (stream == nullptr) return false;
    IBStreamer reader(stream, kLittleEndian);
    for (double& slot : slots) {
        double value = 0.0;
        // A NaN or infinite value refuses the whole stream instead of being clamped, e.g. +inf
        // fails rather than becoming 1.
        if (!reader.readDouble(value) || !std::isfinite(value)) return false;
        // Only values outside 0..1 change, so a stored -0.0 comes back bit for bit.
        slot = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
    }
    return true;
}

bool writeStateVersion(IBStream* stream, uint32 version) {
    if (stream == nullptr) return false;
    IBStreamer writer(stream, kLittleEndian);
    return writer.writeInt32u(version);
}

bool writeStateValues(IBStream* stream, std::span<const double> values) {
    if (stream == nullptr) return false;
    IBStreamer writer(stream, kLittleEndian);
    for (double value : values) {
        // Values are written as given, without the clamp the reader applies.
        if (!writer.writeDouble(value)) return false;
    }
    return true;
}

}  // namespace zantrel
