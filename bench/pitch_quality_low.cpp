// The low limit beside fat1: a voice hovering about the lowest pitch our
// shifter takes (two periods in its 2046-sample span), and the harmony on a
// note below it. The signals and counts are the tests' own (tests/support).

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/pitch_quality_tables.h"
#include "tests/support/pitch_runs.h"
#include "tests/support/signals.h"
#include "tests/support/sung_lines.h"

namespace zantrel::bench {

namespace {

// Length of the hovering voice rendered at every rate; at 48 kHz that is 451200 frames.
constexpr double kHoverSeconds = 9.4;
// Level frames are compared only from this point on, frame 0.3 × rate (14400 at 48 kHz).
constexpr double kSettleSeconds = 0.3;
// Two periods of this note take 2 × rate / 70 frames. That is 1260 at 44.1 kHz and 1371 at 48 kHz,
// which fit in 2046, while 2743 at 96 kHz and 5486 at 192 kHz do not.
constexpr double kLowNoteHz = 70.0;
constexpr double kFirstSeconds = 0.1;
constexpr int kOnsets = 7;  // leading silences of 0, 3, .. 18 ms
// Leading silence grows by this much per onset: lead = step × 0.003 × rate, so step 6 at 48 kHz is
// 864 frames.
constexpr double kOnsetStepSeconds = 0.003;

// Runs `in` through a mono corrector instance. A default CorrectorRun comes back when the instance
// cannot be opened, and hoverTable detects this by its empty output.
test::CorrectorRun correctorRun(const OurBundles& ours, double rate, const std::vector<float>& in) {
    OurInstance o = openOurs(ours.corrector, rate, 1);
    return o ? test::runCorrector(*o.plugin, in) : test::CorrectorRun{};
}

// Runs `in` through the harmony with two main channels and returns an empty Channels on failure.
// Callers detect failure by checking for two voices.
test::Channels harmonyRun(const OurBundles& ours, double rate, const std::vector<float>& in) {
    OurInstance o = openOurs(ours.harmony, rate, 2);
    return o ? test::runHarmonyVoices(*o.plugin, in) : test::Channels{};
}

}  // namespace

void hoverTable(const OurBundles& ours) {
    std::printf("\n(d) A voice hovering about the low limit (rate / 1023, +-15 cents of 5.5 Hz vibrato, voice-like, "
                "%.1f s), default settings: switches between shifted and as sung (ours: the target-note meter; the "
                "harmony voices: sounding or silent), and 10 ms frames more than 1 dB below the input from %.1f s "
                "(dips = runs of such frames)\n", kHoverSeconds, kSettleSeconds);
    std::printf("| kHz | Hz | ours switches | ours dips (frames %%) / worst dB | ours about its switches: dips / "
                "worst dB | harmony A / B switches | fat1 dips (frames %%) / worst dB |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
        const std::vector<float> in = test::hoveringVoice(rate, kHoverSeconds);
        const int frames = static_cast<int>(in.size());
        const int begin = static_cast<int>(kSettleSeconds * rate);
        // The window stops kOurDelay frames plus 50 ms short of the input's end; at 48 kHz that is
        // 451200 − 1023 − 2400 = 447777.
        const int end = frames - kOurDelay - static_cast<int>(0.05 * rate);
        const test::CorrectorRun run = correctorRun(ours, rate, in);
        const test::Channels voices = harmonyRun(ours, rate, in);
        const Fat1Output fat1 = renderFat1(in, rate, false);
        // A rate whose corrector, harmony or fat1 render failed gets no row.
        if (run.out.empty() || voices.size() != 2 || fat1.samples.empty()) continue;
        const test::LevelChange a = test::summariseLevelChange(test::levelChangeDb(in, run.out, rate, kOurDelay, begin, end));
        // Level change measured only around the frames where the corrector switched.
        const test::LevelChange around = test::levelAroundFrames(in, run.out, rate, kOurDelay, run.switchFrames);
        const test::LevelChange b =
            test::summariseLevelChange(test::levelChangeDb(in, fat1.samples, rate, fat1.delay, begin, end));
        const double inputDb = test::rmsDb(in);
        int switches[2];
        for (size_t v = 0; v < 2; ++v) {
            // Each harmony voice's switches are counted from the first output frame after the
            // delay, against the whole input's RMS level.
            switches[v] = test::voiceSwitches(voices[v], inputDb, rate, kOurDelay + 1, frames);
        }
        // The Hz column is rate / 1023, the lowest pitch whose two periods fill 2046 frames (46.92
        // Hz at 48 kHz). The worst dB about switches prints 0 when there were none.
        std::printf("| %.1f | %.2f | %zu | %d (%.1f) / %.2f | %d / %.2f | %d / %d | %d (%.1f) / %.2f |\n",
                    rate / 1000.0, rate / 1023.0, run.switchFrames.size(), a.dips, a.dippingPercent, a.worstDb,
                    around.dips, run.switchFrames.empty() ? 0.0 : around.worstDb, switches[0], switches[1], b.dips,
                    b.dippingPercent, b.worstDb);
    }
}

void harmonyLowNoteTable(const OurBundles& ours) {
    std::printf("\n(e) Harmony on a %.0f Hz note after silence (defaults, voices at full level, all wet, apart): "
                "the voices' level over the first 100 ms of the note at their output (dB re input), and how long "
                "they sound (within 40 dB of the input), worst of %d onsets 0..18 ms after the start. fat1 has no "
                "harmony voices.\n", kLowNoteHz, kOnsets);
    std::printf("| kHz | wave | two periods fit | voice A dB | voice B dB | sounding ms (worst onset) |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
        for (test::NoteWave wave : {test::NoteWave::sine, test::NoteWave::voiceLike}) {
            const std::vector<float> note = test::vibratoNote(kLowNoteHz, 0.0, rate, 0.3, wave);
            // Input level over the note's first 100 ms. It is the reference for the voices' level
            // and, 40 dB below it, the threshold for counting them as sounding.
            const double inputDb = test::rmsDb(note, 0, static_cast<int>(kFirstSeconds * rate));
            double levelDb[2] = {0.0, 0.0};
            double worstSounding = 0.0;
            bool ran = true;
            // The loop stops at the first onset whose harmony run fails, and the whole row is then
            // dropped.
            for (int step = 0; step < kOnsets && ran; ++step) {
                const int lead = static_cast<int>(step * kOnsetStepSeconds * rate);
                std::vector<float> in(static_cast<size_t>(lead), 0.0f);
                in.insert(in.end(), note.begin(), note.end());
                const test::Channels voices = harmonyRun(ours, rate, in);
                ran = voices.size() == 2;
                if (!ran) break;
                // The voices' first frame for this note: its start after the silence, plus the
                // delay, plus one.
                const int from = lead + kOurDelay + 1;
                for (size_t v = 0; v < 2; ++v) {
                    // Level is taken only from the onset without leading silence. The sounding
                    // time keeps the largest value over both voices and all seven onsets.
                    if (step == 0) {
                        levelDb[v] = test::rmsDb(voices[v], from, from + static_cast<int>(kFirstSeconds * rate)) -
                                     inputDb;
                    }
                    worstSounding = std::max(worstSounding, test::soundingSeconds(voices[v], rate, from,
                                                                                  static_cast<int>(in.size()),
                                                                                  inputDb - 40.0));
                }
            }
            if (!ran) continue;
            std::printf("| %.1f | %s | %s | %.1f | %.1f | %.0f |\n", rate / 1000.0, test::waveName(wave).c_str(),
                        2.0 * rate / kLowNoteHz <= 2046.0 ? "yes" : "no", levelDb[0], levelDb[1],
                        1000.0 * worstSounding);
        }
    }
}

}  // namespace zantrel::bench
