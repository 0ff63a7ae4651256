/*
 * Turns the engine's analysis read-outs into normalised meter slots and queues those of the
 * running kind. fxMeterValues fills the slots fxMeterRange names for the engine's kind and leaves
 * the rest 0. fxSendMeters then walks that same range, so slot positions must agree with the graph
 * readouts and meter titles.
 */
#include "plugins/fx/fx_meters.h"

#include <algorithm>
#include <cmath>

namespace zantrel {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Gain reduction maps 0..30 onto 0..1: a reduction of 6 gives 0.2, and anything above 30 clamps to
// 1.
constexpr double kGainReductionRangeDb = 30.0;
constexpr double kPitchReadoutRangeHz = 1000.0;

double unitClamp(double v) { return std::clamp(v, 0.0, 1.0); }

// A MIDI note as n/127; no note (-1) reads as 0.
double noteMeterValue(int32 note) { return std::max(note, 0) / 127.0; }

}  // namespace

FxMeterValues fxMeterValues(const FxEngine& engine) {
    FxMeterValues values{};
    switch (engine.kind) {
        case FxKind::harmony:
            values[2] = unitClamp(engine.harmony.voiceA.detectedFrequency / kPitchReadoutRangeHz);
            values[3] = noteMeterValue(engine.harmony.voiceA.targetNote);
            values[4] = noteMeterValue(engine.harmony.voiceB.targetNote);
            break;
        case FxKind::autoKey:
            // Chroma values are copied as they are, without clamping.
            for (size_t s = 0; s < 12; ++s) values[s] = engine.autoKey.chroma[s];
            values[12] = keyMeterValue(engine.autoKey.key);
            values[13] = engine.autoKey.confidence;
            break;
        case FxKind::vocoder:
            for (size_t s = 0; s < engine.vocoder.meter.size(); ++s) values[s] = engine.vocoder.meter[s];
            break;
        case FxKind::deEsser: values[2] = unitClamp(engine.deEsser.gainReduction / kGainReductionRangeDb); break;
        case FxKind::compressor:
            values[2] = unitClamp(engine.compressor.gainReduction / kGainReductionRangeDb);
            break;
        default: break;
    }
    return values;
}

void fxSendMeters(FxKind kind, const FxMeterValues& values, FxMeterValues& meterCache,
                  IParameterChanges* outputChanges) {
    const FxMeterRange range = fxMeterRange(kind);
    // Only the kind's slots are sent; cache entries outside the range are never touched.
    for (int s = range.first; s < range.first + range.count; ++s) {
        const auto slot = static_cast<size_t>(s);
        sendMeter(outputChanges, kFxMeterBaseId + static_cast<ParamID>(s), values[slot], meterCache[slot]);
    }
}

}  // namespace zantrel
