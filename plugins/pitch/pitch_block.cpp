/*
 * Processes one host block of the pitch corrector. pitchRunBlock checks the buses, builds the
 * controls record and places the manual lane at the host's project position or at the stored
 * clock. It then runs each channel's corrector in pieces that never cross a slot boundary, so the
 * manual note changes exactly where a slot begins. Along the way it gathers peaks and per-channel
 * silence. Afterwards it advances the clock, sets the silence flags and fills the meters from
 * corrector 0, and pitchSendMeters hands each meter on.
 */
#include "plugins/pitch/pitch_block.h"

#include <algorithm>
#include <cmath>

#include "dsp/sample_guard.h"
#include "plugins/common/meter_send.h"
#include "plugins/pitch/manual_lane.h"
#include "plugins/pitch/pitch_steps.h"

namespace zantrel {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr double kPitchReadoutRangeHz = 1000.0;
constexpr double kHighestMidiNote = 127.0;

double unitClamp(double v) { return std::clamp(v, 0.0, 1.0); }

}  // namespace

void PitchChannels::reset(double sampleRate) {
    for (PitchCorrector& corrector : correctors) corrector.reset(sampleRate);
    samplePosition = 0;
}

void pitchTakeParameterChanges(IParameterChanges* changes, PitchParams& params) {
    takeParameterChanges(changes, params, pitchIsStoredId);
}

PitchControls pitchControls(const PitchParams& p) {
    PitchControls c;
    c.key = pitchStepIndex(p[kPitchKey], 11);
    c.scale = pitchStepIndex(p[kPitchScale], 2);
    c.vocalRange = pitchStepIndex(p[kPitchVocalRange], 4);
    c.retuneSpeed = 100.0 * p[kPitchRetuneSpeed];
    c.flexTune = 100.0 * p[kPitchFlexTune];
    c.humanize = 100.0 * p[kPitchHumanize];
    // The 0..1 range spans 430..450 Hz; the default 0.5 gives 440 Hz.
    c.referenceTuning = 430.0 + 20.0 * p[kPitchReferenceTuning];
    // The 0..1 range spans -100..100; the default 0.5 gives 0.
    c.vibrato = 200.0 * p[kPitchVibrato] - 100.0;
    c.formantBalance = 100.0 * p[kPitchFormantBalance];
    c.mix = p[kPitchMix];
    c.transpose = pitchTranspose(p[kPitchTranspose]);
    c.manualNote = -1;
    for (size_t k = 0; k < c.noteTargets.size(); ++k) c.noteTargets[k] = pitchNoteTarget(p[kPitchFirstNoteTarget + k]);
    c.bypass = p[kPitchBypass] >= 0.5;
    return c;
}

BlockOutcome pitchRunBlock(PitchChannels& channels, const PitchParams& params, double sampleRate, ProcessData& data,
                           PitchMeterValues& meters) {
    MainBuses buses;
    if (const auto early = checkMainBuses(data, buses)) return *early;

    const PitchControls controls = pitchControls(params);
    // Without a process context, the lane runs on the clock this function keeps in channels.
    const int64 start = data.processContext != nullptr ? data.processContext->projectTimeSamples
                                                       : channels.samplePosition;
    const ManualLane lane(sampleRate, start);
    const bool manual = params[kPitchManualPitch] >= 0.5;
    // A mono bus runs one corrector; any other channel count runs the first two.
    const int32 count = buses.channels == 1 ? 1 : 2;

    // Each channel runs in pieces within which the manual note holds.
    constexpr int32 kPiece = 256;
    // Zeros stand in for a missing input channel; the buffer's length equals the largest piece.
    static constexpr float kSilentInput[kPiece] = {};
    double inputPeak = 0.0;
    double outputPeak = 0.0;
    bool silent[2] = {true, true};
    for (int32 c = 0; c < count; ++c) {
        float* out = buses.out->channelBuffers32[c];
        if (out == nullptr) return BlockOutcome::refused;
        const float* in = buses.in->channelBuffers32[c];
        PitchCorrector& corrector = channels.correctors[static_cast<size_t>(c)];
        PitchControls record = controls;  // each channel's lane starts from Auto again
        // This start is a sample index within the block and hides the project position of the same
        // name.
        for (int32 start = 0; start < data.numSamples;) {
            int32 n = std::min(kPiece, data.numSamples - start);
            if (manual) {
                record.manualNote = manualSlotNote(params[kPitchFirstManualSlot + lane.slotAt(start)]);
                // Example: at 48 kHz the loop is 384000 samples and each slot 12000. With offset
                // 11900 the first piece holds 100 samples, and the next piece begins slot 1 with
                // that slot's note.
                n = static_cast<int32>(std::min<int64_t>(n, lane.samplesInSlot(start)));
            }
            const float* x = in != nullptr ? in + start : kSilentInput;
            // The raw input, read before an in-place output overwrites it: a
            // NaN leaves the peak alone, an infinity fills it.
            for (int32 i = 0; i < n; ++i) {
                if (std::fabs(x[i]) > inputPeak) inputPeak = std::fabs(x[i]);
            }
            float* y = out + start;
            corrector.processBlock(x, y, n, record);
            for (int32 i = 0; i < n; ++i) {
                if (std::fabs(y[i]) > outputPeak) outputPeak = std::fabs(y[i]);
                silent[c] = silent[c] && isSilent(y[i]);
            }
            start += n;
        }
    }

    // Any position the lane maps to the same place will do; this one stays small.
    channels.samplePosition = lane.offset + data.numSamples;
    // Bit 0 flags the left channel and bit 1 the right; bit 1 is set only for a stereo block.
    buses.out->silenceFlags = (silent[0] ? 1u : 0u) | (count == 2 && silent[1] ? 2u : 0u);

    const PitchCorrector& left = channels.correctors[0];
    meters[0] = unitClamp(left.detectedFrequency / kPitchReadoutRangeHz);
    // A negative target note (none) reads 0, and notes above 127 stop at 1.
    meters[1] = left.targetNote < 0 ? 0.0 : std::min(left.targetNote / kHighestMidiNote, 1.0);
    meters[2] = unitClamp(left.confidence);
    meters[3] = peakMeterValue(inputPeak);
    meters[4] = peakMeterValue(outputPeak);
    // The playhead meter is the centre of the slot holding the block's last sample, for example (0
    // + 0.5) / 32 = 0.015625 for slot 0.
    meters[5] = (lane.slotAt(data.numSamples - 1) + 0.5) / ManualLane::kSlots;
    return BlockOutcome::processed;
}

void pitchSendMeters(const PitchMeterValues& values, PitchMeterValues& meterCache, IParameterChanges* outputChanges) {
    // Meters are sent in kPitchMeterIds order, each checked against its own cache entry.
    for (size_t m = 0; m < kPitchMeterIds.size(); ++m) sendMeter(outputChanges, kPitchMeterIds[m], values[m], meterCache[m]);
}

}  // namespace zantrel
