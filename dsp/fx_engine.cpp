#include "dsp/fx_engine.h"

#include <cmath>

#include "dsp/sample_guard.h"

namespace zantrel {

namespace {
constexpr int kMixRow = 7;  // harmony's "Mix"; bypass runs the harmony with it at 0
}

void FxEngine::reset(double rate) {
    sampleRate = clampSampleRate(rate);
    switch (kind) {
        case FxKind::reverb: reverb.reset(sampleRate); break;
        case FxKind::autoKey: autoKey.reset(sampleRate); break;
        case FxKind::harmony: harmony.reset(sampleRate); break;
        case FxKind::vocoder: vocoder.reset(sampleRate); break;
        case FxKind::deEsser: deEsser.reset(sampleRate); break;
        case FxKind::compressor: compressor.reset(sampleRate); break;
        case FxKind::equalizer: equalizer.reset(sampleRate); break;
        case FxKind::radioVoice:
        case FxKind::robotVox:
        case FxKind::autoWah:
        case FxKind::tremolo: character.reset(sampleRate); break;
    }
}

StereoFrame FxEngine::process(float left, float right, bool bypass) {
    const float l = guardSample(left);
    const float r = guardSample(right);

    if (bypass) {
        if (kind == FxKind::harmony) {
            FxControls dry = controls;
            dry[kMixRow] = 0.0;
            return harmony.process(l, r, dry);
        }
        return {l, r};
    }

    switch (kind) {
        case FxKind::reverb: return reverb.process(l, r, controls);
        case FxKind::autoKey: autoKey.feed(l, r, controls); return {l, r};
        case FxKind::harmony: return harmony.process(l, r, controls);
        case FxKind::vocoder: return vocoder.process(l, r, controls);
        case FxKind::deEsser: return deEsser.process(l, r, controls);
        case FxKind::compressor: return compressor.process(l, r, controls);
        case FxKind::equalizer: return equalizer.process(l, r, controls);
        case FxKind::radioVoice:
        case FxKind::robotVox:
        case FxKind::autoWah:
        case FxKind::tremolo: return character.process(l, r, controls, kind);
    }
    return {l, r};
}

}  // namespace zantrel
