#include "plugins/common/block_start.h"

namespace zantrel {

using namespace Steinberg;
using namespace Steinberg::Vst;

BlockStart startBlock(const ProcessData& data) {
    // A bus count over a null bus array is read as no bus rather than trusted.
    if (data.numSamples < 1 || data.numInputs < 1 || data.numOutputs < 1 || data.inputs == nullptr ||
        data.outputs == nullptr) {
        return BlockStart::empty;
    }
    if (data.symbolicSampleSize != kSample32) return BlockStart::refused;
    if (data.inputs[0].channelBuffers32 == nullptr || data.outputs[0].channelBuffers32 == nullptr) {
        return BlockStart::refused;
    }
    return BlockStart::ready;
}

}  // namespace zantrel
