#pragma once
// Live key and scale detector. The audio passes through untouched; the
// analyser keeps a decimated mono history, measures a twelve-bin chroma with
// Goertzel filters on the notes inside a focus band every 2048 stored
// samples, smooths it and scores the 24 major and minor keys against the
// Krumhansl-Kessler probe-tone profiles.

#include <array>
#include <cstdint>

#include "dsp/fx_kind.h"

namespace zantrel {

using Chroma = std::array<double, 12>;  // by pitch class, C = 0

// Probe-tone profiles by semitones above the tonic (Krumhansl and Kessler).
inline constexpr Chroma kMajorProfile = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
inline constexpr Chroma kMinorProfile = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17};

inline constexpr int kKeyCount = 24;  // 0..11 major, 12..23 minor, by tonic
inline constexpr int kNoKey = -1;

struct KeyEstimate {
    int32_t key = kNoKey;
    double confidence = 0.0;
};

// Scores of the 24 keys for a normalised chroma; +0.01 x bias on every
// major key, -0.01 x bias on every minor key.
std::array<double, kKeyCount> keyScores(const Chroma& chroma, double modeBiasPercent);
// Best key by strict comparison (a tie keeps the earlier key) and a
// confidence from its lead over the runner-up.
KeyEstimate chooseKey(const std::array<double, kKeyCount>& scores);
inline KeyEstimate estimateKey(const Chroma& chroma, double modeBiasPercent) {
    return chooseKey(keyScores(chroma, modeBiasPercent));
}

// The key as its meter carries it: 0 for none, else (key + 1) / 24.
inline double keyMeterValue(int32_t key) { return key < 0 ? 0.0 : (key + 1) / static_cast<double>(kKeyCount); }

struct FxAutoKey {
    static constexpr int kRingSize = 4096;
    static constexpr int kHopSize = 2048;  // stored samples between analyses
    static constexpr double kTargetAnalysisRateHz = 11025.0;

    // Control rows of the autoKey kind.
    enum Control { lowFocusHz = 0, highFocusHz, gateDb, a4TuningHz, smoothingS, modeBiasPercent, holdKey };

    double sampleRate = 44100.0;
    double analysisRate = 11025.0;
    int32_t decimation = 4;
    int32_t key = kNoKey;
    uint64_t sampleCount = 0;
    int32_t framesToStore = 4;  // frames until sampleCount is the next multiple of decimation
    int32_t hopCount = 0;
    uint64_t writeIndex = 0;  // next slot to write, also the oldest sample
    double confidence = 0.0;
    std::array<double, kRingSize> ring{};
    Chroma smoothedChroma{};
    Chroma chroma{};  // smoothedChroma over its largest bin, 0..1

    // Takes the engine's (already clamped) rate and forgets everything heard.
    void reset(double rate);
    // One non-bypassed engine frame of sanitised samples.
    void feed(float left, float right, const FxControls& controls);
    void feedBlock(const float* left, const float* right, int frames, const FxControls& controls);
    // One analysis over the whole ring; does nothing while held or gated.
    void analyze(const FxControls& controls);

    // This hop's chroma: Goertzel magnitudes of the in-focus notes 36..84,
    // summed by pitch class.
    Chroma hopChroma(const FxControls& controls) const;
    double ringRms() const;
};

}  // namespace zantrel
