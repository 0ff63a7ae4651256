#pragma once
// Sung lines for the pitch tests and the measuring tool that sets a peer
// beside ours: held notes with vibrato, legato jumps, and the level of an
// output against its input, 10 ms at a time.

#include <vector>

#include "tests/support/note_phrase.h"

namespace zantrel::test {

inline constexpr double kSungVibratoHz = 5.5;
inline constexpr double kLevelFrameSeconds = 0.01;

// A note at `hz` swinging +-`vibratoCents` at 5.5 Hz, `seconds` long, with
// 5 ms raised-cosine edges and 0.4 peak amplitude.
std::vector<float> vibratoNote(double hz, double vibratoCents, double sampleRate, double seconds, NoteWave wave);

// `fromHz` for `seconds`, then `toHz` for `seconds` on the same phase (no
// gap), with the same edges; the jump is at frame `seconds` x rate.
std::vector<float> legatoJump(double fromHz, double toHz, double sampleRate, double seconds, NoteWave wave);

// Output level minus input level in dB, frame by 10 ms frame, over input
// frames [begin, end); `output` lags `input` by `delay` frames.
std::vector<double> levelChangeDb(const std::vector<float>& input, const std::vector<float>& output, double sampleRate,
                                  int delay, int begin, int end);

struct LevelChange {
    double worstDb = 0.0;       // lowest frame (<= 0 unless louder throughout)
    double dippingPercent = 0.0;  // share of frames more than 1 dB down
    int dips = 0;               // runs of consecutive frames more than 1 dB down
};
LevelChange summariseLevelChange(const std::vector<double>& framesDb);

// Times `on` changes from one entry to the next.
int switchesOf(const std::vector<bool>& on);

// Whether each 10 ms frame of [begin, end) of `x` sounds: above `onDb`
// once it was at or below `offDb`, and off again only below `offDb`.
std::vector<bool> soundingFrames(const std::vector<float>& x, double sampleRate, int begin, int end, double onDb,
                                 double offDb);

// Seconds from `begin` to the end of the last 10 ms frame of [begin, end) of
// `x` louder than `thresholdDb`; 0 when none is.
double soundingSeconds(const std::vector<float>& x, double sampleRate, int begin, int end, double thresholdDb);

}  // namespace zantrel::test
