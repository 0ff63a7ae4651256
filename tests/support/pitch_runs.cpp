/*
 * Drives the pitch corrector and harmony instances through the host in blocks of kPitchRunBlock,
 * then reduces their output to the figures the tests compare. runCorrector feeds a mono signal
 * block by block and watches the target-note meter among each block's output changes to find where
 * the corrector switches. runHarmonyVoices renders both voices apart on a stereo pair.
 * voiceSwitches and levelAroundFrames then read such outputs, the latter around a list of frames
 * like runCorrector's switch frames.
 */
#include "tests/support/pitch_runs.h"

#include <algorithm>

#include "dsp/fx_kind.h"
#include "tests/support/sung_lines.h"

namespace zantrel::test {

namespace {

constexpr Steinberg::Vst::ParamID kTargetNoteMeter = 8;
constexpr double kHoverCents = 15.0;
constexpr double kWidestSpan = 2046.0;
constexpr double kSoundingBelowInputDb = 20.0;
constexpr double kSilentBelowInputDb = 40.0;

enum HarmonyRow { kHarmonyLevelA = 4, kHarmonyLevelB = 5, kHarmonyWidth = 6, kHarmonyMix = 7 };

}  // namespace

std::vector<float> hoveringVoice(double sampleRate, double seconds) {
    // 2 x 48000 / 2046 = 46.92 Hz at 48 kHz.
    return vibratoNote(2.0 * sampleRate / kWidestSpan, kHoverCents, sampleRate, seconds, NoteWave::voiceLike);
}

CorrectorRun runCorrector(host::PluginInstance& corrector, const std::vector<float>& in,
                          const std::vector<host::ParamPoint>& settings) {
    CorrectorRun run;
    std::vector<float> out(in.size());
    bool noted = false;
    bool shown = false;
    const int frames = static_cast<int>(in.size());
    for (int at = 0; at < frames; at += kPitchRunBlock) {
        const int n = std::min(kPitchRunBlock, frames - at);
        const float* inputs[] = {in.data() + at};
        float* outputs[] = {out.data() + at};
        // settings go only with the first block, so later blocks carry no changes.
        if (corrector.processBlock(inputs, outputs, n, at == 0 ? settings : std::vector<host::ParamPoint>{}) !=
            Steinberg::kResultOk) {
            // A failing block ends the run with out still empty.
            return run;
        }
        for (const host::ParamPoint& p : corrector.outputChanges()) {
            // noted is whether the meter last showed a note (a value above 0). Only points that
            // flip it count.
            if (p.id != kTargetNoteMeter || (p.value > 0.0) == noted) continue;
            noted = !noted;
            // Records the end of the block whose changes showed the flip. The first flip only sets
            // shown.
            if (shown) run.switchFrames.push_back(at + n);
            shown = true;
        }
    }
    run.out = std::move(out);
    return run;
}

Channels runHarmonyVoices(host::PluginInstance& harmony, const std::vector<float>& in) {
    const FxSpec& spec = fxSpec(FxKind::harmony);
    // Each control is set at offset 0, its plain value normalised by that row's control spec.
    auto point = [&](int row, double plain) {
        return host::ParamPoint{static_cast<Steinberg::Vst::ParamID>(row), 0,
                                fxNormalize(spec.controls[static_cast<size_t>(row)], plain)};
    };
    const std::vector<host::ParamPoint> apart = {point(kHarmonyLevelA, 0.0), point(kHarmonyLevelB, 0.0),
                                                 point(kHarmonyWidth, 100.0), point(kHarmonyMix, 100.0)};
    return render(harmony, {in, in}, kPitchRunBlock, apart);
}

int voiceSwitches(const std::vector<float>& voice, double inputDb, double sampleRate, int begin, int end) {
    return switchesOf(soundingFrames(voice, sampleRate, begin, end, inputDb - kSoundingBelowInputDb,
                                     inputDb - kSilentBelowInputDb));
}

LevelChange levelAroundFrames(const std::vector<float>& input, const std::vector<float>& output, double sampleRate,
                              int delay, const std::vector<int>& frames) {
    std::vector<double> db;
    // The last input frame that still has a delayed output frame to compare against.
    const int last = static_cast<int>(std::min(input.size(), output.size() - std::min<size_t>(output.size(), delay)));
    for (int at : frames) {
        // At 48 kHz each window runs from 2400 frames before to 7200 after the frame, clipped to
        // [0, last]. Levels from all windows are pooled, so overlapping windows count shared
        // frames twice.
        const int begin = std::max(0, at - static_cast<int>(0.05 * sampleRate));
        const int end = std::min(last, at + static_cast<int>(0.15 * sampleRate));
        const std::vector<double> around = levelChangeDb(input, output, sampleRate, delay, begin, end);
        db.insert(db.end(), around.begin(), around.end());
    }
    return summariseLevelChange(db);
}

}  // namespace zantrel::test
