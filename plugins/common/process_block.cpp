/*
 * Checks a block's buses and buffers before a processor runs, and scans a channel for silence or
 * for its peak. The check functions either return an outcome that ends the block early, or return
 * nullopt with `buses` filled. checkMainBuses builds on checkBlockBuses. The scans run kernels
 * over lanes of samples widened to doubles, then finish the leftover frames one at a time.
 */
#include "plugins/common/process_block.h"

#include <algorithm>

#include "dsp/double_pair.h"

// Lanes stay inside the kernels.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zantrel {

using namespace Steinberg;
using namespace Steinberg::Vst;

bool isMatchingMonoOrStereoPair(const SpeakerArrangement* inputs, int32 numIns, const SpeakerArrangement* outputs,
                                int32 numOuts) {
    // A null arrangement array, or a bus count other than one on either side, is refused before
    // any arrangement is read.
    if (numIns != 1 || numOuts != 1 || inputs == nullptr || outputs == nullptr || inputs[0] != outputs[0]) {
        return false;
    }
    return inputs[0] == SpeakerArr::kMono || inputs[0] == SpeakerArr::kStereo;
}

std::optional<BlockOutcome> checkBlockBuses(ProcessData& data, MainBuses& buses) {
    // The checks run in this order, so a zero-sample block reads as empty even when its sample
    // size is 64-bit.
    if (data.numSamples < 1 || data.numInputs < 1 || data.numOutputs < 1 || data.inputs == nullptr ||
        data.outputs == nullptr) {
        return BlockOutcome::empty;
    }
    if (data.symbolicSampleSize != kSample32) return BlockOutcome::refused;
    AudioBusBuffers& in = data.inputs[0];
    AudioBusBuffers& out = data.outputs[0];
    if (in.channelBuffers32 == nullptr || out.channelBuffers32 == nullptr) return BlockOutcome::refused;
    // The channel count is the smaller of the two buses, e.g. 1 input channel and 2 output
    // channels give 1.
    buses = MainBuses{&in, &out, std::min(in.numChannels, out.numChannels)};
    return std::nullopt;
}

std::optional<BlockOutcome> checkMainBuses(ProcessData& data, MainBuses& buses) {
    if (const auto early = checkBlockBuses(data, buses)) return early;
    if (buses.channels < 1) return BlockOutcome::refused;
    return std::nullopt;
}

namespace {

// Whether every sample lies below kSilenceLevel in magnitude, several at a time.
ZANTREL_LANE_KERNEL(silentRun, (const float* samples, int frames, bool* silent), {
    constexpr int kLanes = sizeof(Lanes) / sizeof(double);
    using Bits = decltype(Lanes{} < Lanes{});
    Bits loud{};  // a lane's bits all set once one of its samples was not below
    int i = 0;
    for (; i + kLanes <= frames; i += kLanes) {
        const Lanes x = loadWidened<Lanes>(samples + i);
        // A lane's mask is set to all ones when |x| is not below the level, so a NaN sample counts
        // as loud.
        loud |= ~((x < 0.0 ? -x : x) < kSilenceLevel);
    }
    bool quiet = true;
    for (int lane = 0; lane < kLanes; ++lane) quiet = quiet && loud[lane] == 0;
    for (; i < frames; ++i) quiet = quiet && isSilent(samples[i]);
    *silent = quiet;
})

// The larger of *peak and every |sample|, each lane keeping its own largest;
// the largest of non-NaN values is the same in any order.
ZANTREL_LANE_KERNEL(largestRun, (const float* samples, int frames, double* peak), {
    constexpr int kLanes = sizeof(Lanes) / sizeof(double);
    Lanes largest = Lanes{} + *peak;
    int i = 0;
    for (; i + kLanes <= frames; i += kLanes) {
        const Lanes x = loadWidened<Lanes>(samples + i);
        const Lanes a = x < 0.0 ? -x : x;
        // A NaN in `a` compares false, so it leaves the lane's largest value unchanged.
        largest = a > largest ? a : largest;
    }
    double p = *peak;
    for (int lane = 0; lane < kLanes; ++lane) p = largest[lane] > p ? largest[lane] : p;
    for (; i < frames; ++i) {
        const double a = std::fabs(samples[i]);
        p = a > p ? a : p;
    }
    *peak = p;
})

}  // namespace

bool isSilentRun(const float* samples, int frames) {
    // A run of zero frames reads as silent.
    bool silent = true;
    silentRun(samples, frames, &silent);
    return silent;
}

double largestMagnitude(const float* samples, int frames, double peak) {
    // With zero frames, `peak` comes back unchanged.
    largestRun(samples, frames, &peak);
    return peak;
}

}  // namespace zantrel
