#include "plugins/common/process_block.h"

#include <algorithm>

namespace zantrel {

using namespace Steinberg;
using namespace Steinberg::Vst;

bool isMatchingMonoOrStereoPair(const SpeakerArrangement* inputs, int32 numIns, const SpeakerArrangement* outputs,
                                int32 numOuts) {
    if (numIns != 1 || numOuts != 1 || inputs == nullptr || outputs == nullptr || inputs[0] != outputs[0]) {
        return false;
    }
    return inputs[0] == SpeakerArr::kMono || inputs[0] == SpeakerArr::kStereo;
}

std::optional<BlockOutcome> checkMainBuses(ProcessData& data, MainBuses& buses) {
    if (data.numSamples < 1 || data.numInputs < 1 || data.numOutputs < 1 || data.inputs == nullptr ||
        data.outputs == nullptr) {
        return BlockOutcome::empty;
    }
    if (data.symbolicSampleSize != kSample32) return BlockOutcome::refused;
    AudioBusBuffers& in = data.inputs[0];
    AudioBusBuffers& out = data.outputs[0];
    if (in.channelBuffers32 == nullptr || out.channelBuffers32 == nullptr) return BlockOutcome::refused;
    const int32 channels = std::min(in.numChannels, out.numChannels);
    if (channels < 1) return BlockOutcome::refused;
    buses = MainBuses{&in, &out, channels};
    return std::nullopt;
}

}  // namespace zantrel
