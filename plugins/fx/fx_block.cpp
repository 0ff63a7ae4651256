/*
 * Runs one host block of an effect. Parameter and note intake fill the normalised FxParams.
 * fxRunBlock then checks the buses, maps those values to plain engine controls, runs the engine
 * piece by piece and sets the output silence flags. The intake steps have to run before
 * fxRunBlock, since it reads params to build this block's controls.
 */
#include "plugins/fx/fx_block.h"

#include <algorithm>
#include <cmath>

#include "dsp/sample_guard.h"

namespace zantrel {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr uint32_t kCarrierId = 0;
constexpr int kLowestCarrier = 36;
constexpr int kHighestCarrier = 84;

}  // namespace

void fxTakeParameterChanges(FxKind kind, IParameterChanges* changes, FxParams& params) {
    // Only the kind's control IDs and Bypass pass the filter, so any other ID is dropped here,
    // meters included.
    takeParameterChanges(changes, params, [kind](ParamID id) { return fxIsControlId(kind, id) || id == kFxBypassId; });
}

void fxTakeCarrierNotes(IEventList* events, FxParams& params) {
    if (events == nullptr) return;
    const int32 count = events->getEventCount();
    for (int32 i = 0; i < count; ++i) {
        Event event{};
        if (events->getEvent(i, event) != kResultOk || event.type != Event::kNoteOnEvent) continue;
        // Example: note 60 gives (60 − 36) / 48 = 0.5; notes below 36 read as 0 and notes above 84
        // read as 1. Each note-on overwrites the value, so the last in the list wins.
        const int pitch = std::clamp<int>(event.noteOn.pitch, kLowestCarrier, kHighestCarrier);
        params[kCarrierId] = std::fmin(static_cast<double>(pitch - kLowestCarrier) / (kHighestCarrier - kLowestCarrier), 1.0);
    }
}

void fxMapControls(FxKind kind, const FxParams& params, FxControls& controls) {
    const FxSpec& spec = fxSpec(kind);
    for (int i = 0; i < kFxControlCount; ++i) {
        const auto row = static_cast<size_t>(i);
        // Rows past the kind's count are set to zero, so unused slots never keep a stale value.
        if (i >= spec.count) {
            controls[row] = 0.0;
            continue;
        }
        const FxControl& control = spec.controls[row];
        const double plain = fxDenormalize(control, params[row]);
        // Stepped controls are rounded to the nearest whole plain value; for example 2.6 becomes
        // 3.
        controls[row] = control.steps > 0 ? std::round(plain) : plain;
    }
}

FxBlockOutcome fxRunBlock(FxEngine& engine, const FxParams& params, ProcessData& data) {
    MainBuses buses;
    // An empty or refused block returns the checker's outcome before any control mapping, so
    // engine.controls is left as it was.
    if (const auto early = checkMainBuses(data, buses)) return *early;
    AudioBusBuffers& in = *buses.in;
    AudioBusBuffers& out = *buses.out;
    const bool stereo = buses.channels >= 2;
    if (out.channelBuffers32[0] == nullptr || (stereo && out.channelBuffers32[1] == nullptr)) {
        return FxBlockOutcome::refused;
    }

    fxMapControls(engine.kind, params, engine.controls);
    // The equalizer's filters are reconfigured from the new controls once per block, before any
    // sample runs.
    if (engine.kind == FxKind::equalizer) engine.equalizer.configure(engine.controls);

    const Sample32* inLeft = in.channelBuffers32[0];
    // A mono block feeds its one input channel to both sides of the engine.
    const Sample32* inRight = stereo ? in.channelBuffers32[1] : inLeft;
    Sample32* outLeft = out.channelBuffers32[0];
    Sample32* outRight = stereo ? out.channelBuffers32[1] : nullptr;
    const bool bypass = params[kFxBypassId] >= 0.5;

    // The engine runs over pieces of the block; a missing input channel reads
    // as silence, and a mono output takes the average of the engine's pair.
    constexpr int32 kPiece = 256;
    // A piece's worth of zeros, read in place of a null input channel.
    static constexpr float kSilentInput[kPiece] = {};
    float yLeft[kPiece];
    float yRight[kPiece];
    bool leftSilent = true;
    bool rightSilent = true;
    for (int32 start = 0; start < data.numSamples; start += kPiece) {
        // The last piece may be short: a 600-sample block runs as 256, 256 and then 88.
        const int32 n = std::min(kPiece, data.numSamples - start);
        const Sample32* l = inLeft != nullptr ? inLeft + start : kSilentInput;
        const Sample32* r = inRight != nullptr ? inRight + start : kSilentInput;
        if (stereo) {
            // The engine reads a piece before it writes it, so it may write
            // over the host's input.
            engine.processBlock(l, r, outLeft + start, outRight + start, n, bypass);
            leftSilent = leftSilent && isSilentRun(outLeft + start, n);
            rightSilent = rightSilent && isSilentRun(outRight + start, n);
        } else {
            // Mono renders into the scratch pair first, because the output has only one channel to
            // write.
            engine.processBlock(l, r, yLeft, yRight, n, bypass);
            for (int32 i = 0; i < n; ++i) {
                outLeft[start + i] = (yLeft[i] + yRight[i]) * 0.5f;
                leftSilent = leftSilent && isSilent(outLeft[start + i]);
            }
        }
    }
    // Bit 0 marks the left channel silent and bit 1 the right; a mono block never sets bit 1.
    out.silenceFlags = (leftSilent ? 1u : 0u) | (stereo && rightSilent ? 2u : 0u);
    return FxBlockOutcome::processed;
}

}  // namespace zantrel
