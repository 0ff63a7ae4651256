#pragma once
// One host block of the pitch corrector: parameter intake, the controls
// record, the correctors over each channel with the manual lane driven from
// project time, and the meters. Audio thread only: nothing here allocates,
// locks or throws.

#include <array>
#include <cstdint>

#include "dsp/pitch_controls.h"
#include "dsp/pitch_corrector.h"
#include "platform/vst3/abi/processor.h"
#include "plugins/common/process_block.h"
#include "plugins/pitch/pitch_params.h"

namespace zantrel {

// The meters in the order they are sent, and their values.
inline constexpr std::array<uint32_t, 6> kPitchMeterIds = {kPitchDetectedPitch, kPitchTargetNote, kPitchConfidence,
                                                           kPitchInputPeak,     kPitchOutputPeak, kPitchManualPlayhead};
using PitchMeterValues = std::array<double, kPitchMeterIds.size()>;

// What a block works on besides the parameters: index 0 the left (or only)
// channel, index 1 the right; the meters read index 0.
struct PitchChannels {
    std::array<PitchCorrector, 2> correctors;
    // The manual lane's clock when the host gives no process context. Kept
    // within the loop (it only ever stands for a slot), so no run of blocks
    // can overflow it.
    int64_t samplePosition = 0;

    void reset(double sampleRate);
};

// Last point of each queue of IDs 0..6 and 12..61.
void pitchTakeParameterChanges(Steinberg::Vst::IParameterChanges* changes, PitchParams& params);

// The record a block runs with; manualNote -1.
PitchControls pitchControls(const PitchParams& params);

// Runs both channels (or the only one) and, once processed, fills `meters`.
// A stereo block without an output buffer for channel 1 is refused after
// channel 0 was written; the clock, silence flags and meters stay then.
// `sampleRate` is the host's rate as stored.
BlockOutcome pitchRunBlock(PitchChannels& channels, const PitchParams& params, double sampleRate,
                           Steinberg::Vst::ProcessData& data, PitchMeterValues& meters);

// Sends each meter that moved by the dead band; the cache follows.
void pitchSendMeters(const PitchMeterValues& values, PitchMeterValues& meterCache,
                     Steinberg::Vst::IParameterChanges* outputChanges);

}  // namespace zantrel
