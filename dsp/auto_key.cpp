/*
 * Estimates the key of a stereo stream: feed stores every decimation-th frame as a mono sample in
 * a ring, and after every kHopSize stored samples analyze runs Goertzel filters over the whole
 * ring, smooths and normalises the chroma and scores it through keyScores and chooseKey. reset
 * must run first, since it sets the decimation and analysis rate that the coefficients and
 * smoothing depend on; key and confidence hold the latest estimate between analyses.
 */
#include "dsp/auto_key.h"

#include <algorithm>
#include <cmath>

#include "dsp/math_constants.h"
#include "dsp/sample_guard.h"
#include "dsp/sample_rate.h"

namespace zantrel {

namespace {
// MIDI note numbers, 69 being A4: 36..84 spans 49 notes.
constexpr int kLowestNote = 36;
constexpr int kHighestNote = 84;
constexpr double kMinSmoothingS = 0.2;
constexpr double kConfidenceScale = 6.0;
}  // namespace

std::array<double, kKeyCount> keyScores(const Chroma& chroma, double modeBiasPercent) {
    std::array<double, kKeyCount> scores{};
    const double bias = 0.01 * modeBiasPercent;
    for (int tonic = 0; tonic < 12; ++tonic) {
        double major = 0.0;
        double minor = 0.0;
        for (int k = 0; k < 12; ++k) {
            // Rotates the chroma so index k is k semitones above the tonic; for tonic 2, k = 0
            // reads chroma[2].
            const double c = chroma[(tonic + k) % 12];
            major += kMajorProfile[k] * c;
            minor += kMinorProfile[k] * c;
        }
        scores[tonic] = major + bias;
        scores[12 + tonic] = minor - bias;
    }
    return scores;
}

KeyEstimate chooseKey(const std::array<double, kKeyCount>& scores) {
    KeyEstimate estimate;
    double best = -1e20;
    double second = -1e20;
    for (int candidate = 0; candidate < kKeyCount; ++candidate) {
        const double s = scores[candidate];
        // A score equal to the best leaves best alone but becomes second, so a tie gives a lead of
        // zero.
        if (s > second) second = s;
        if (s > best) {
            estimate.key = candidate;
            second = best;
            best = s;
        }
    }
    // The lead is scaled by the best score: best 30 and second 28 give 6 × 2 / 30 = 0.4; a lead of
    // a sixth of the best or more gives 1.
    estimate.confidence = std::clamp(kConfidenceScale * (best - second) / std::max(best, 1.0), 0.0, 1.0);
    return estimate;
}

void FxAutoKey::reset(double rate) {
    sampleRate = clampSampleRate(rate);
    // Rounds the rate over 11025 Hz, at least 1: 48000 Hz gives 4.35 → 4 and an analysis rate of
    // 12000 Hz.
    decimation = static_cast<int32_t>(std::max(1L, roundHalfAway(sampleRate / kTargetAnalysisRateHz)));
    analysisRate = sampleRate / decimation;
    sampleCount = 0;
    framesToStore = decimation;
    hopCount = 0;
    writeIndex = 0;
    confidence = 0.0;
    ring.fill(0.0);
    smoothedChroma.fill(0.0);
    chroma.fill(0.0);
    key = kNoKey;
}

void FxAutoKey::feedBlock(const float* left, const float* right, int frames, const FxControls& controls) {
    for (int i = 0; i < frames; ++i) feed(left[i], right[i], controls);
}

void FxAutoKey::feed(float left, float right, const FxControls& controls) {
    ++sampleCount;
    // Counts down to the frames whose count is a multiple of the decimation.
    if (--framesToStore > 0) return;
    framesToStore = decimation;
    // Mixed in single precision on purpose: the history holds what a float path hears.
    const float mono = (left + right) * 0.5f;
    ring[writeIndex] = mono;
    writeIndex = (writeIndex + 1) % kRingSize;
    // True on every 2048th stored sample, so at 48 kHz an analysis runs every 8192 frames over the
    // last 4096 stored samples, about 0.34 s.
    const bool hopDone = hopCount >= kHopSize - 1;
    ++hopCount;
    if (hopDone) {
        hopCount = 0;
        analyze(controls);
    }
}

double FxAutoKey::ringRms() const {
    double sum = 0.0;
    for (double x : ring) sum += x * x;
    return std::sqrt(sum / kRingSize);
}

Chroma FxAutoKey::hopChroma(const FxControls& controls) const {
    constexpr int kNotes = kHighestNote - kLowestNote + 1;
    int notes[kNotes];
    double coefs[kNotes];
    int count = 0;
    const double lowHz = controls[lowFocusHz];
    const double highHz = controls[highFocusHz];
    for (int note = kLowestNote; note <= kHighestNote; ++note) {
        const double f = controls[a4TuningHz] * std::exp2((note - 69) / 12.0);
        // Notes outside the focus band are skipped; if none is left, count stays zero and the
        // chroma is all zero.
        if (f < lowHz || f > highHz) continue;
        notes[count] = note;
        coefs[count] = 2.0 * std::cos(kTwoPi * f / analysisRate);
        ++count;
    }

    // Up to kLanes filters run side by side over the ring, oldest sample
    // first: each lane keeps its own recurrence, the lanes only share the
    // loads, and the independent chains keep the processor busy.
    constexpr int kLanes = 8;
    double magnitudes[kNotes];
    for (int first = 0; first < count; first += kLanes) {
        double c[kLanes] = {};
        double s1[kLanes] = {};
        double s2[kLanes] = {};
        for (int k = 0; k < kLanes && first + k < count; ++k) c[k] = coefs[first + k];
        auto run = [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                const double x = ring[i];
                for (int k = 0; k < kLanes; ++k) {
                    const double s = x + c[k] * s1[k] - s2[k];
                    s2[k] = s1[k];
                    s1[k] = s;
                }
            }
        };
        // writeIndex is the oldest sample, so these two runs feed the filters in time order.
        run(static_cast<size_t>(writeIndex), kRingSize);
        run(0, static_cast<size_t>(writeIndex));
        for (int k = 0; k < kLanes && first + k < count; ++k) {
            // Goertzel magnitude from the last two states, clamped at zero against rounding and
            // divided by the ring length.
            magnitudes[first + k] =
                std::sqrt(std::max(s1[k] * s1[k] + s2[k] * s2[k] - c[k] * s1[k] * s2[k], 0.0)) / kRingSize;
        }
    }

    Chroma sums{};
    for (int i = 0; i < count; ++i) sums[notes[i] % 12] += magnitudes[i];
    return sums;
}

void FxAutoKey::analyze(const FxControls& controls) {
    // Holding only freezes once a key exists; before the first estimate the analysis still runs.
    if (controls[holdKey] > 0.5 && key >= 0) return;
    // A gated hop leaves the smoothed chroma and the last key untouched.
    if (20.0 * std::log10(std::max(ringRms(), 1e-9)) < controls[gateDb]) return;

    const Chroma sums = hopChroma(controls);
    // One-pole factor per hop: smoothing 1 s at 12000 Hz keeps exp(−2048/12000) ≈ 0.84 of the old
    // chroma.
    const double a = std::exp(-kHopSize / (analysisRate * std::max(controls[smoothingS], kMinSmoothingS)));
    for (int pc = 0; pc < 12; ++pc) smoothedChroma[pc] = (1.0 - a) * sums[pc] + a * smoothedChroma[pc];

    const double peak = std::max(*std::max_element(smoothedChroma.begin(), smoothedChroma.end()), 1e-12);
    for (int pc = 0; pc < 12; ++pc) chroma[pc] = std::clamp(smoothedChroma[pc] / peak, 0.0, 1.0);

    const KeyEstimate estimate = estimateKey(chroma, controls[modeBiasPercent]);
    key = estimate.key;
    confidence = estimate.confidence;
}

}  // namespace zantrel
