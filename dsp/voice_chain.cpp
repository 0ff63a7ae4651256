#include "dsp/voice_chain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "dsp/double_pair.h"
#include "dsp/dynamics_parts.h"
#include "dsp/fast_math.h"
#include "dsp/sample_guard.h"
#include "dsp/sample_rate.h"
#include "dsp/voice_chain_parts.h"

// The lanes of the kernel never cross a call (everything they pass through
// is inlined), so the calling convention of wide vectors does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zantrel {

void VoiceChain::reset(double rate) {
    sampleRate = clampSampleRate(rate);
    highPassState = deEssState = presenceState = envelope = gainReduction = 0.0;
    prepareForRate();
}

void VoiceChain::prepareForRate() {
    constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();
    Coefficients& k = coefficients;
    k.highPass = k.attack = k.release = k.presence = kUnset;
    k.deEssStep = dynamics::onePoleStepForCutoff(voice::kDeEssSplitHz, sampleRate);
    k.presenceStep = dynamics::onePoleStepForCutoff(voice::kPresenceSplitHz, sampleRate);
}

void VoiceChain::updateCoefficients(const Controls& c) {
    using namespace dynamics;
    Coefficients& k = coefficients;
    // A NaN control never equals its key, so it is recomputed every sample.
    if (c.highPass != k.highPass) k.highPassStep = onePoleStepForCutoff(k.highPass = c.highPass, sampleRate);
    if (c.attack != k.attack) k.attackStep = envelopeStepForTime(k.attack = c.attack, sampleRate);
    if (c.release != k.release) k.releaseStep = envelopeStepForTime(k.release = c.release, sampleRate);
    if (c.presence != k.presence) k.presenceGain = dbToGain(k.presence = c.presence);
}

float VoiceChain::process(float x, const Controls& c) {
    float y;
    processBlockWith<PlainMath>(&x, &y, 1, c);
    return y;
}

void VoiceChain::processBlock(const float* in, float* out, int frames, const Controls& c) {
    processBlockWith<FastMath>(in, out, frames, c);
}

namespace {

// The compressor's reductions and the wet gains that follow from each
// sample's envelope, then the output, with FastMath, several samples at a
// time: each lane does what processBlockWith does for one sample, the
// branches turned into choices between lanes. Levels surely at or below the
// threshold take the run's quiet gain, as they do there.
struct WetStage {
    double thresholdDb;
    double ratioShare;
    double outputDb;
    double mix;
    double quietBound;
    double quietGain;
};

ZANTREL_LANE_KERNEL(fastWetStage, (const WetStage& w, const double* dry, const double* z, const double* envelope,
                                   int frames, double* reduction, float* out), {
    constexpr int kLanes = sizeof(Lanes) / sizeof(double);
    using Bits = decltype(Lanes{} < Lanes{});
    int i = 0;
    for (; i + kLanes <= frames; i += kLanes) {
        Lanes e = loadLanes<Lanes>(envelope + i);
        e = e < dynamics::kLevelFloor ? Lanes{} + dynamics::kLevelFloor : e;
        const Bits quiet = e < w.quietBound;
        bool allQuiet = true;
        for (int lane = 0; lane < kLanes; ++lane) allQuiet = allQuiet && quiet[lane] != 0;
        Lanes gain = Lanes{} + w.quietGain;
        Lanes cut = Lanes{};
        if (!allQuiet) {
            const Lanes over = FastMath::kDbPerOctave * FastMath::log2Lanes<Lanes, Bits>(e) - w.thresholdDb;
            const Lanes loudCut = over > 0.0 ? over * w.ratioShare : Lanes{};
            const Lanes loudGain = FastMath::exp2Lanes<Lanes, Bits>((w.outputDb - loudCut) / 20.0 * FastMath::kLog2Of10);
            gain = quiet ? gain : loudGain;
            cut = quiet ? cut : loudCut;
        }
        storeLanes(reduction + i, cut);
        const Lanes s = loadLanes<Lanes>(dry + i);
        const Lanes mixed = s * (1.0 - w.mix) + w.mix * loadLanes<Lanes>(z + i) * gain;
        storeNarrowed(out + i, mixed < -kSampleLimit ? Lanes{} - kSampleLimit
                                                     : (kSampleLimit < mixed ? Lanes{} + kSampleLimit : mixed));
    }
    for (; i < frames; ++i) {
        double cut = 0.0;
        double gain = w.quietGain;
        if (!dynamics::surelyBelow(envelope[i], w.quietBound)) {
            const double over = FastMath::levelDb(std::max(envelope[i], dynamics::kLevelFloor)) - w.thresholdDb;
            cut = over > 0.0 ? over * w.ratioShare : 0.0;
            gain = FastMath::dbToGain(w.outputDb - cut);
        }
        reduction[i] = cut;
        out[i] = static_cast<float>(std::clamp(dry[i] * (1.0 - w.mix) + w.mix * z[i] * gain, -kSampleLimit, kSampleLimit));
    }
})

}  // namespace

// In stages over pieces of the run: the filters and the envelope, which carry
// from sample to sample; then each sample's reduction, gain and output,
// samples independent of one another.
template <typename Math>
void VoiceChain::processBlockWith(const float* in, float* out, int frames, const Controls& c) {
    runPeakReduction = 0.0;
    if (c.bypass) {
        gainReduction = 0.0;
        if (out != in) std::copy(in, in + frames, out);
        return;
    }
    updateCoefficients(c);
    const Coefficients& k = coefficients;
    const double ratioShare = 1.0 - 1.0 / std::max(c.ratio, 1.0);
    const WetStage wet{c.threshold, ratioShare, c.output, c.mix, dynamics::envelopeSurelyBelow(c.threshold),
                       dynamics::dbToGain(c.output - 0.0)};
    constexpr int kPiece = 256;
    double dry[kPiece];
    double z[kPiece];
    double envelopes[kPiece];
    double reductions[kPiece];
    for (int start = 0; start < frames; start += kPiece) {
        const int n = std::min(kPiece, frames - start);
        double hp = highPassState;
        double de = deEssState;
        double pr = presenceState;
        double env = envelope;
        for (int i = 0; i < n; ++i) {
            const float x = in[start + i];
            // NaN would stay in every state until the next reset: it enters as silence.
            const double s = std::clamp(std::isnan(x) ? 0.0 : static_cast<double>(x), -kSampleLimit, kSampleLimit);
            const double h = voice::highPass(hp, s, k.highPassStep);
            const double y = voice::deEss(de, h, c.deEss, k.deEssStep);
            z[i] = voice::presenceShelf(pr, y, k.presenceGain, k.presenceStep);
            env = envelopes[i] = dynamics::followEnvelope(env, std::fabs(z[i]), k.attackStep, k.releaseStep);
            dry[i] = s;
        }
        highPassState = hp;
        deEssState = de;
        presenceState = pr;
        envelope = env;
        if constexpr (std::is_same_v<Math, FastMath>) {
            fastWetStage(wet, dry, z, envelopes, n, reductions, out + start);
        } else {
            for (int i = 0; i < n; ++i) {
                reductions[i] = voice::hardKneeReductionDb(Math::levelDb(std::max(envelopes[i], dynamics::kLevelFloor)),
                                                           c.threshold, c.ratio);
                const double o = dry[i] * (1.0 - c.mix) + c.mix * z[i] * Math::dbToGain(c.output - reductions[i]);
                out[start + i] = static_cast<float>(std::clamp(o, -kSampleLimit, kSampleLimit));
            }
        }
        for (int i = 0; i < n; ++i) runPeakReduction = reductions[i] > runPeakReduction ? reductions[i] : runPeakReduction;
        if (n > 0) gainReduction = reductions[n - 1];
    }
}

template void VoiceChain::processBlockWith<PlainMath>(const float*, float*, int, const Controls&);
template void VoiceChain::processBlockWith<FastMath>(const float*, float*, int, const Controls&);

}  // namespace zantrel
