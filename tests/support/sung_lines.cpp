/*
 * Builds sung test notes and measures level in 10 ms frames. The notes are a vibrato note and a
 * legato jump, each at 0.4 peak with 5 ms raised-cosine fades at both ends. The measures are
 * per-frame output-minus-input dB, a summary of frames more than 1 dB down, and a sounding gate
 * with hysteresis. Frame loops step by whole frames only, and a trailing partial frame is dropped.
 */
#include "tests/support/sung_lines.h"

#include <algorithm>
#include <cmath>

#include "tests/support/signals.h"

namespace zantrel::test {

namespace {

constexpr double kEdgeSeconds = 0.005;
constexpr double kAmplitude = 0.4;
constexpr double kDipDb = -1.0;

double edgeEnvelope(int i, int frames, int edge) {
    // fromEdge is the distance to the nearer end. Over `edge` samples the gain climbs from 0 to 1
    // on half a cosine; at 48 kHz edge is 240, so sample 120 gets 0.5.
    const int fromEdge = std::min(i, frames - 1 - i);
    return fromEdge < edge ? 0.5 - 0.5 * std::cos(kTwoPi * 0.5 * fromEdge / edge) : 1.0;
}

}  // namespace

std::vector<float> vibratoNote(double hz, double vibratoCents, double sampleRate, double seconds, NoteWave wave) {
    const int frames = static_cast<int>(seconds * sampleRate);
    const int edge = static_cast<int>(kEdgeSeconds * sampleRate);
    std::vector<float> x(static_cast<size_t>(frames));
    double phase = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double cents = vibratoCents * std::sin(kTwoPi * kSungVibratoHz * i / sampleRate);
        // For example, 100 cents above 440 Hz gives 440 * 2^(1/12), about 466.2 Hz.
        const double now = hz * std::exp2(cents / 1200.0);
        x[static_cast<size_t>(i)] = static_cast<float>(kAmplitude * edgeEnvelope(i, frames, edge) *
                                                       waveSample(wave, phase, now));
        // Phase advances by each sample's own frequency so pitch changes without a jump in the
        // waveform. fmod keeps it in [0, 2π) over long notes.
        phase = std::fmod(phase + kTwoPi * now / sampleRate, kTwoPi);
    }
    return x;
}

std::vector<float> legatoJump(double fromHz, double toHz, double sampleRate, double seconds, NoteWave wave) {
    const int half = static_cast<int>(seconds * sampleRate);
    const int frames = 2 * half;
    const int edge = static_cast<int>(kEdgeSeconds * sampleRate);
    std::vector<float> x(static_cast<size_t>(frames));
    double phase = 0.0;
    for (int i = 0; i < frames; ++i) {
        // The envelope spans the whole 2 * half frames, so there is no fade at the jump, and the
        // phase carries straight across it.
        const double hz = i < half ? fromHz : toHz;
        x[static_cast<size_t>(i)] = static_cast<float>(kAmplitude * edgeEnvelope(i, frames, edge) *
                                                       waveSample(wave, phase, hz));
        phase = std::fmod(phase + kTwoPi * hz / sampleRate, kTwoPi);
    }
    return x;
}

std::vector<double> levelChangeDb(const std::vector<float>& input, const std::vector<float>& output, double sampleRate,
                                  int delay, int begin, int end) {
    const int frame = static_cast<int>(kLevelFrameSeconds * sampleRate);
    std::vector<double> db;
    // The loop stops at the first frame that would pass `end` or whose delayed output frame would
    // overrun `output`, so a short output shortens the list.
    for (int at = begin; at + frame <= end && at + delay + frame <= static_cast<int>(output.size()); at += frame) {
        db.push_back(rmsDb(output, at + delay, at + delay + frame) - rmsDb(input, at, at + frame));
    }
    return db;
}

LevelChange summariseLevelChange(const std::vector<double>& framesDb) {
    LevelChange c;
    if (framesDb.empty()) return c;
    c.worstDb = *std::min_element(framesDb.begin(), framesDb.end());
    int dipping = 0;
    bool inDip = false;
    // A dip is counted at the start of each run. For [-0.5, -2, -3, 0, -1.5], dipping is 3, dips
    // is 2, the share is 60% and the worst is -3. Exactly -1 dB does not count as down.
    for (double db : framesDb) {
        const bool down = db < kDipDb;
        dipping += down;
        c.dips += down && !inDip;
        inDip = down;
    }
    c.dippingPercent = 100.0 * dipping / static_cast<double>(framesDb.size());
    return c;
}

int switchesOf(const std::vector<bool>& on) {
    int switches = 0;
    for (size_t k = 1; k < on.size(); ++k) switches += on[k] != on[k - 1];
    return switches;
}

std::vector<bool> soundingFrames(const std::vector<float>& x, double sampleRate, int begin, int end, double onDb,
                                 double offDb) {
    const int frame = static_cast<int>(kLevelFrameSeconds * sampleRate);
    std::vector<bool> on;
    bool sounding = false;
    for (int at = begin; at + frame <= end && at + frame <= static_cast<int>(x.size()); at += frame) {
        const double db = rmsDb(x, at, at + frame);
        // The gate starts off. While off it turns on only above onDb, and while on it turns off
        // only below offDb. A level between the two keeps the previous state.
        if (sounding ? db < offDb : db > onDb) sounding = !sounding;
        on.push_back(sounding);
    }
    return on;
}

double soundingSeconds(const std::vector<float>& x, double sampleRate, int begin, int end, double thresholdDb) {
    const std::vector<bool> on = soundingFrames(x, sampleRate, begin, end, thresholdDb, thresholdDb);
    const auto last = std::find(on.rbegin(), on.rend(), true);
    // rend() - last is one past the index of the last sounding frame. For [t, f, t, f, f] that
    // gives 3 frames, or 0.03 s; with none sounding, last is rend() and the result is 0.
    return static_cast<double>(on.rend() - last) * kLevelFrameSeconds;
}

}  // namespace zantrel::test
