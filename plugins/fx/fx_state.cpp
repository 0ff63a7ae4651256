/*
 * Reads and writes the effect component state as a version word followed by the values; a read
 * stops early and fails unless the version equals kFxStateVersion.
 */
#include "plugins/fx/fx_state.h"

#include "plugins/common/state_stream.h"

namespace zantrel {

using namespace Steinberg;

bool readState(IBStream* stream, FxParams& values) {
    uint32 version = 0;
    return readStateVersion(stream, version) && version == kFxStateVersion && readStateValues(stream, values);
}

bool writeState(IBStream* stream, const FxParams& values) {
    return writeStateVersion(stream, kFxStateVersion) && writeStateValues(stream, values);
}

}  // namespace zantrel
