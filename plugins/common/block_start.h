#pragma once
// The steps every processor's block starts with, in this order: the host's
// parameter changes, then the checks that decide whether the block has audio
// to process. Also the level below which an output channel counts as
// silent. Audio thread: nothing here allocates, locks or throws.

#include <cmath>
#include <span>

#include "platform/vst3/abi/processor.h"

namespace zantrel {

// For each queue whose ID `accepts` (and that has a slot): the last point, if
// it can be read and is finite, clamped to 0..1. Only the last point counts.
template <typename Accepts>
void takeParameterChanges(Steinberg::Vst::IParameterChanges* changes, std::span<double> params, Accepts accepts) {
    using namespace Steinberg;
    if (changes == nullptr) return;
    const int32 queues = changes->getParameterCount();
    for (int32 q = 0; q < queues; ++q) {
        Vst::IParamValueQueue* queue = changes->getParameterData(q);
        if (queue == nullptr) continue;
        const Vst::ParamID id = queue->getParameterId();
        if (id >= params.size() || !accepts(id)) continue;
        const int32 points = queue->getPointCount();
        if (points < 1) continue;
        int32 offset = 0;
        Vst::ParamValue value = 0.0;
        if (queue->getPoint(points - 1, offset, value) != kResultOk || !std::isfinite(value)) continue;
        params[id] = std::fmin(std::fmax(value, 0.0), 1.0);
    }
}

// Every ID that has a slot.
inline void takeParameterChanges(Steinberg::Vst::IParameterChanges* changes, std::span<double> params) {
    takeParameterChanges(changes, params, [](Steinberg::Vst::ParamID) { return true; });
}

enum class BlockStart {
    empty,    // no samples, no input bus or no output bus: nothing to do
    refused,  // 64-bit samples, or a first bus without 32-bit channel buffers
    ready,    // buses and buffer arrays in place; channels still to check
};

BlockStart startBlock(const Steinberg::Vst::ProcessData& data);

// An output channel whose every sample is below this counts as silent.
inline constexpr float kSilenceLevel = 1e-9f;
inline bool isSilent(float sample) { return std::fabs(sample) < kSilenceLevel; }

}  // namespace zantrel
