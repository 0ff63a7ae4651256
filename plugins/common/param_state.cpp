/*
 * Chains the version word and the value run from state_stream, stopping at the first failure.
 */
#include "plugins/common/param_state.h"

#include "plugins/common/state_stream.h"

namespace zantrel {

using namespace Steinberg;

bool readParamState(IBStream* stream, std::span<double> values) {
    uint32 version = 0;
    // Another version fails before any value is read, which leaves `values` as it was.
    return readStateVersion(stream, version) && version == kParamStateVersion && readStateValues(stream, values);
}

bool writeParamState(IBStream* stream, std::span<const double> values) {
    return writeStateVersion(stream, kParamStateVersion) && writeStateValues(stream, values);
}

}  // namespace zantrel
