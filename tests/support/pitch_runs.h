#pragma once
// The pitch corrector and harmony bundles on sung lines, as their tests and
// the measuring tool both run them: instances opened through our host and set
// up for blocks of kPitchRunBlock, the corrector's switches read from its
// target-note meter.

#include <vector>

#include "tests/support/bundle_session.h"
#include "tests/support/sung_lines.h"

namespace zantrel::test {

inline constexpr int kPitchRunBlock = 256;

// A voice at the lowest pitch the shifter takes at `sampleRate` (two periods
// in its 2046-sample span: rate / 1023), +-15 cents of 5.5 Hz vibrato, in a
// voice-like wave.
std::vector<float> hoveringVoice(double sampleRate, double seconds);

struct CorrectorRun {
    std::vector<float> out;  // empty when the bundle failed
    // Input frames (block ends) at which the target-note meter went from a
    // note to none or back: the corrector switching between shifting and
    // leaving the voice as sung. The first note shown is no switch.
    std::vector<int> switchFrames;
};
// `in` through a mono corrector, freshly set up and started, with `settings`
// (its defaults otherwise).
CorrectorRun runCorrector(host::PluginInstance& corrector, const std::vector<float>& in,
                          const std::vector<host::ParamPoint>& settings = {});

// `in` on both channels of a stereo harmony, freshly set up and started, at
// its default key, scale and steps, the voices at full level, all wet and
// wide apart: voice A alone on the left, voice B alone on the right. Empty
// when the bundle failed.
Channels runHarmonyVoices(host::PluginInstance& harmony, const std::vector<float>& in);

// Switches of a harmony voice between sounding (above the input's level less
// 20 dB) and silent (40 dB below it), 10 ms at a time over [begin, end).
int voiceSwitches(const std::vector<float>& voice, double inputDb, double sampleRate, int begin, int end);

// 10 ms frames more than 1 dB below the input (`output` lagging by `delay`)
// from 50 ms before to 150 ms after each of `frames`.
LevelChange levelAroundFrames(const std::vector<float>& input, const std::vector<float>& output, double sampleRate,
                              int delay, const std::vector<int>& frames);

}  // namespace zantrel::test
