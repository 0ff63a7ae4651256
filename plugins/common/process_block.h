#pragma once
// The steps every processor's block starts with, before its own audio work:
// the parameter intake and the checks that decide whether there is anything
// to process. Audio thread only: nothing here allocates, locks or throws.

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "platform/vst3/abi/processor.h"

namespace zantrel {

enum class BlockOutcome {
    empty,      // nothing to process: no samples or no bus
    refused,    // a block the processor cannot process
    processed,  // output written
};

// Takes the last point of each queue whose ID `accepts` (and that has a slot
// in `params`), if finite, clamped to 0..1. Only the last point counts: values
// change at block rate. The queue count is asked again after every queue.
template <size_t N, typename Accepts>
void takeParameterChanges(Steinberg::Vst::IParameterChanges* changes, std::array<double, N>& params,
                          Accepts&& accepts) {
    using namespace Steinberg;
    using namespace Steinberg::Vst;
    if (changes == nullptr) return;
    for (int32 q = 0; q < changes->getParameterCount(); ++q) {
        IParamValueQueue* queue = changes->getParameterData(q);
        if (queue == nullptr) continue;
        const ParamID id = queue->getParameterId();
        if (id >= N || !accepts(id)) continue;
        const int32 points = queue->getPointCount();
        if (points < 1) continue;
        int32 offset = 0;
        ParamValue value = 0.0;
        if (queue->getPoint(points - 1, offset, value) != kResultOk || !std::isfinite(value)) continue;
        params[id] = std::fmin(std::fmax(value, 0.0), 1.0);
    }
}

// Every ID that has a slot.
template <size_t N>
void takeParameterChanges(Steinberg::Vst::IParameterChanges* changes, std::array<double, N>& params) {
    takeParameterChanges(changes, params, [](Steinberg::Vst::ParamID) { return true; });
}

// One input and one output bus with the same arrangement, mono or stereo: the
// only layouts the suite's processors take.
bool isMatchingMonoOrStereoPair(const Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                const Steinberg::Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts);

// The first input and output bus of a block that passed the checks, and the
// number of channels both have.
struct MainBuses {
    Steinberg::Vst::AudioBusBuffers* in = nullptr;
    Steinberg::Vst::AudioBusBuffers* out = nullptr;
    Steinberg::int32 channels = 0;
};

// Empty for a block without samples or without a bus (a bus count over a null
// bus array is read as no bus rather than trusted); refused for 64-bit
// samples or a bus without a channel-buffer array. nullopt when the block is
// to be processed, with `buses` filled; its channel count may be 0.
std::optional<BlockOutcome> checkBlockBuses(Steinberg::Vst::ProcessData& data, MainBuses& buses);

// The same, and also refused when the buses share no channel.
std::optional<BlockOutcome> checkMainBuses(Steinberg::Vst::ProcessData& data, MainBuses& buses);

// An output channel whose every sample is below this counts as silent.
inline constexpr float kSilenceLevel = 1e-9f;
inline bool isSilent(float sample) { return std::fabs(sample) < kSilenceLevel; }
// Whether every sample of a run is silent, several at a time.
bool isSilentRun(const float* samples, int frames);
// The larger of `peak` and the largest |sample| of a run, several at a time;
// a NaN sample never counts as larger (as std::fmax passes over it).
double largestMagnitude(const float* samples, int frames, double peak);

}  // namespace zantrel
