#include "dsp/vocal_doubler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "dsp/double_pair.h"
#include "dsp/dynamics_parts.h"
#include "dsp/fast_math.h"
#include "dsp/math_constants.h"
#include "dsp/sample_guard.h"
#include "dsp/sample_rate.h"

// The lanes of the kernels never cross a call (everything they pass through
// is inlined), so the calling convention of wide vectors does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zantrel {

namespace {

constexpr double kLowestToneHz = 1000.0;
constexpr double kHighestToneHz = 16000.0;

// NaN would stay in the line and the voice filters until the next reset, so
// it enters as silence; anything else is held to +-8.
double inputSample(float x) {
    const double v = std::isnan(x) ? 0.0 : static_cast<double>(x);
    return std::clamp(v, -kSampleLimit, kSampleLimit);
}

float outputSample(double v) { return static_cast<float>(std::clamp(v, -kSampleLimit, kSampleLimit)); }

}  // namespace

size_t VocalDoubler::lineLength(double clampedRate) {
    return static_cast<size_t>(kLineSeconds * clampedRate) + kLineSpare;
}

void VocalDoubler::reset(double rate) {
    sampleRate = clampSampleRate(rate);
    buffer.assign(lineLength(sampleRate), 0.0f);
    writeIndex = 0;
    phaseA = 0.0;
    phaseB = kInitialPhaseB;
    toneA = toneB = 0.0;
    peakA = peakB = 0.0;
    prepareForRate();
}

void VocalDoubler::prepareForRate() {
    constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();
    coefficients.tone = coefficients.levelA = coefficients.levelB = coefficients.output = kUnset;
    coefficients.driftIncrementA = kDriftStepA / sampleRate;
    coefficients.driftIncrementB = kDriftStepB / sampleRate;
}

void VocalDoubler::updateCoefficients(const DoublerControls& c) {
    using dynamics::dbToGain;
    Coefficients& k = coefficients;
    // A NaN control never equals its key, so it is recomputed every frame.
    if (c.tone != k.tone) {
        k.tone = c.tone;
        k.toneStep = dynamics::onePoleStepForCutoff(std::clamp(c.tone, kLowestToneHz, kHighestToneHz), sampleRate);
    }
    if (c.levelA != k.levelA) k.gainA = dbToGain(k.levelA = c.levelA);
    if (c.levelB != k.levelB) k.gainB = dbToGain(k.levelB = c.levelB);
    if (c.output != k.output) k.outputGain = dbToGain(k.output = c.output);
}

void VocalDoubler::process(float inL, float inR, const DoublerControls& c, float& outL, float& outR) {
    processBlock(&inL, &inR, &outL, &outR, 1, c);
}

void VocalDoubler::processBlock(const float* inL, const float* inR, float* outL, float* outR, int frames,
                                const DoublerControls& c) {
    processBlockWith<FastMath>(inL, inR, outL, outR, frames, c);
}

namespace {

constexpr int kPiece = 256;

// Each lane held within +-kSampleLimit as std::clamp holds a double (a NaN stays).
template <typename V>
[[gnu::always_inline]] inline V heldLanes(V v) {
    return v < -kSampleLimit ? V{} - kSampleLimit : (kSampleLimit < v ? V{} + kSampleLimit : v);
}

// inputSample on each sample, several at a time: lanes that are not a
// number become 0, the others are held as std::clamp holds them.
ZANTREL_LANE_KERNEL(saneInputs, (const float* in, int frames, double* out), {
    constexpr int kLanes = sizeof(Lanes) / sizeof(double);
    int i = 0;
    for (; i + kLanes <= frames; i += kLanes) {
        const Lanes x = loadWidened<Lanes>(in + i);
        storeLanes(out + i, x != x ? Lanes{} : heldLanes(x));
    }
    for (; i < frames; ++i) out[i] = inputSample(in[i]);
})

// A voice's read-back delay in samples for each frame's drift phase, with
// FastMath's sine, several frames at a time: each lane does what the scalar
// computation in processBlockWith does.
ZANTREL_LANE_KERNEL(fastTapDelays, (const double* phase, int frames, double baseMs, double driftMs, double rate,
                                    double lastDelay, double* delay), {
    constexpr int kLanes = sizeof(Lanes) / sizeof(double);
    int i = 0;
    for (; i + kLanes <= frames; i += kLanes) {
        const Lanes ms = baseMs + FastMath::sinLanes(loadLanes<Lanes>(phase + i)) * driftMs;
        const Lanes s = ms * rate / 1000.0;
        storeLanes(delay + i, s >= 1.0 ? (s > lastDelay ? Lanes{} + lastDelay : s) : Lanes{} + 1.0);
    }
    for (; i < frames; ++i) {
        const double s = (baseMs + FastMath::sin(phase[i]) * driftMs) * rate / 1000.0;
        delay[i] = s >= 1.0 ? (s > lastDelay ? lastDelay : s) : 1.0;
    }
})

// Where each frame's tap of a voice reads the line: the sample at `here`
// and the one after it, `next` (the line wraps), weighted by 1 - fraction
// and fraction, several frames at a time. The write position of frame i is
// w0 + i, wrapped; a read position a hair below 0 can round up to exactly
// the length when wrapped, which is position 0 of the next lap, read with
// fraction 0. Positions lie in [0, length), below 2^31, where a conversion
// to a 32-bit whole number truncates as the one to size_t does.
ZANTREL_LANE_KERNEL(tapPositions, (const double* delay, int frames, size_t w0, size_t length, int32_t* here,
                                   int32_t* next, double* fraction), {
    constexpr int kLanes = sizeof(Lanes) / sizeof(double);
    using Whole = int32_t __attribute__((vector_size(sizeof(Lanes) / 2)));
    const double lengthAsDouble = static_cast<double>(length);
    const auto last = static_cast<int32_t>(length - 1);
    Lanes w;
    for (int lane = 0; lane < kLanes; ++lane) {
        const size_t at = w0 + static_cast<size_t>(lane);
        w[lane] = static_cast<double>(at >= length ? at - length : at);
    }
    int i = 0;
    for (; i + kLanes <= frames; i += kLanes) {
        Lanes p = w - loadLanes<Lanes>(delay + i);
        const auto wraps = p < 0.0;
        p = wraps ? p + lengthAsDouble : p;
        p = (wraps & (p >= lengthAsDouble)) ? p - lengthAsDouble : p;
        const Whole h = __builtin_convertvector(p, Whole);
        storeLanes(fraction + i, p - __builtin_convertvector(h, Lanes));
        const Whole n = h == last ? Whole{} : h + 1;
        std::memcpy(here + i, &h, sizeof h);
        std::memcpy(next + i, &n, sizeof n);
        w = w + static_cast<double>(kLanes);
        w = w >= lengthAsDouble ? w - lengthAsDouble : w;
    }
    for (; i < frames; ++i) {
        const size_t at = w0 + static_cast<size_t>(i);
        double p = static_cast<double>(at >= length ? at - length : at) - delay[i];
        if (p < 0.0) {
            p += lengthAsDouble;
            if (p >= lengthAsDouble) p -= lengthAsDouble;
        }
        here[i] = static_cast<int32_t>(p);
        fraction[i] = p - static_cast<double>(here[i]);
        next[i] = here[i] == last ? 0 : here[i] + 1;
    }
})

// The voices spread by the width, blended with the dry input, given the
// output gain and held to +-8 as std::clamp holds them, several frames at a
// time.
ZANTREL_LANE_KERNEL(mixVoices, (const double* dryL, const double* dryR, const double* voiceA, const double* voiceB,
                                int frames, double width, double wet, double outputGain, float* outL, float* outR), {
    constexpr int kLanes = sizeof(Lanes) / sizeof(double);
    int i = 0;
    for (; i + kLanes <= frames; i += kLanes) {
        const Lanes a = loadLanes<Lanes>(voiceA + i);
        const Lanes b = loadLanes<Lanes>(voiceB + i);
        const Lanes mid = (a + b) / 2.0;
        const Lanes wetL = width * a + (1.0 - width) * mid;
        const Lanes wetR = width * b + (1.0 - width) * mid;
        storeNarrowed(outL + i, heldLanes(outputGain * ((1.0 - wet) * loadLanes<Lanes>(dryL + i) + wet * wetL)));
        storeNarrowed(outR + i, heldLanes(outputGain * ((1.0 - wet) * loadLanes<Lanes>(dryR + i) + wet * wetR)));
    }
    for (; i < frames; ++i) {
        const double mid = (voiceA[i] + voiceB[i]) / 2.0;
        const double wetL = width * voiceA[i] + (1.0 - width) * mid;
        const double wetR = width * voiceB[i] + (1.0 - width) * mid;
        outL[i] = outputSample(outputGain * ((1.0 - wet) * dryL[i] + wet * wetL));
        outR[i] = outputSample(outputGain * ((1.0 - wet) * dryR[i] + wet * wetR));
    }
})

}  // namespace

// In stages over pieces of the run: the drift phases, which carry from frame
// to frame; each frame's delays from its phases, frames independent of one
// another; the line, the taps and the voice filters, which carry again; the
// output blend, independent again. Voice A is lane 0 of each pair, voice B
// lane 1: every lane does what one voice's scalar computation does, so the
// pairs give its bits.
template <typename Math>
void VocalDoubler::processBlockWith(const float* inL, const float* inR, float* outL, float* outR, int frames,
                                    const DoublerControls& c) {
    runPeakA = runPeakB = 0.0;
    if (buffer.empty()) {
        for (int i = 0; i < frames; ++i) {
            const float l = inL[i];
            const float r = inR[i];
            outL[i] = l;
            outR[i] = r;
        }
        return;
    }
    updateCoefficients(c);
    const Coefficients& k = coefficients;
    const size_t length = buffer.size();
    float* const line = buffer.data();
    const double lastDelay = static_cast<double>(length - 2);
    const DoublePair driftIncrement = {k.driftIncrementA, k.driftIncrementB};
    const DoublePair gain = {k.gainA, k.gainB};
    DoublePair phase = {phaseA, phaseB};
    DoublePair tone = {toneA, toneB};
    DoublePair voice = {};
    DoublePair runPeak = {};
    size_t w = writeIndex;

    double phases[2][kPiece];
    double delays[2][kPiece];
    double dry[2][kPiece];
    double voices[2][kPiece];
    int32_t here[2][kPiece];
    int32_t next[2][kPiece];
    double fractions[2][kPiece];
    float rawL[kPiece];
    float rawR[kPiece];
    for (int start = 0; start < frames; start += kPiece) {
        const int n = std::min(kPiece, frames - start);
        // Delays come from the phases before they advance. A phase below
        // 2 pi plus a step below pi stays below 4 pi, where less 2 pi is
        // exact: fmod's value.
        for (int i = 0; i < n; ++i) {
            phases[0][i] = phase[0];
            phases[1][i] = phase[1];
            phase = phase + driftIncrement;
            phase = phase >= kTwoPi ? phase - kTwoPi : phase;
        }
        const double base[2] = {c.delayA, c.delayB};
        const double drift[2] = {c.driftA, c.driftB};
        for (int v = 0; v < 2; ++v) {
            if constexpr (std::is_same_v<Math, FastMath>) {
                fastTapDelays(phases[v], n, base[v], drift[v], sampleRate, lastDelay, delays[v]);
            } else {
                for (int i = 0; i < n; ++i) {
                    const double s = (base[v] + Math::sin(phases[v][i]) * drift[v]) * sampleRate / 1000.0;
                    delays[v][i] = s >= 1.0 ? (s > lastDelay ? lastDelay : s) : 1.0;
                }
            }
        }
        // Every input is read before any output is written: the outputs
        // may be the inputs, even crossed.
        saneInputs(inL + start, n, dry[0]);
        saneInputs(inR + start, n, dry[1]);
        if (c.bypass) {
            std::copy(inL + start, inL + start + n, rawL);
            std::copy(inR + start, inR + start + n, rawR);
        }
        for (int v = 0; v < 2; ++v) tapPositions(delays[v], n, w, length, here[v], next[v], fractions[v]);
        for (int i = 0; i < n; ++i) {
            line[w] = static_cast<float>((dry[0][i] + dry[1][i]) * 0.5);
            // Each voice's tap, read with linear interpolation.
            const DoublePair f = {fractions[0][i], fractions[1][i]};
            const DoublePair at = {line[here[0][i]], line[here[1][i]]};
            const DoublePair after = {line[next[0][i]], line[next[1][i]]};
            const DoublePair tap = (1.0 - f) * at + f * after;
            tone = tone + k.toneStep * (tap - tone);
            voice = gain * tone;
            voices[0][i] = voice[0];
            voices[1][i] = voice[1];
            runPeak = absolute(voice) > runPeak ? absolute(voice) : runPeak;
            w = w + 1 == length ? 0 : w + 1;
        }
        if (c.bypass) {
            // The raw input; the line, oscillators and filters above keep moving.
            std::copy(rawL, rawL + n, outL + start);
            std::copy(rawR, rawR + n, outR + start);
        } else {
            mixVoices(dry[0], dry[1], voices[0], voices[1], n, std::clamp(c.width, 0.0, 1.0),
                      std::clamp(c.mix, 0.0, 1.0), k.outputGain, outL + start, outR + start);
        }
    }
    writeIndex = w;
    phaseA = phase[0];
    phaseB = phase[1];
    toneA = tone[0];
    toneB = tone[1];
    if (frames > 0) {
        peakA = std::fabs(voice[0]);
        peakB = std::fabs(voice[1]);
    }
    runPeakA = runPeak[0];
    runPeakB = runPeak[1];
}

template void VocalDoubler::processBlockWith<PlainMath>(const float*, const float*, float*, float*, int,
                                                        const DoublerControls&);
template void VocalDoubler::processBlockWith<FastMath>(const float*, const float*, float*, float*, int,
                                                       const DoublerControls&);

}  // namespace zantrel
