// Sung material beside fat1: vibrato, legato jumps and the tick at note
// onsets. The signals are the tests' own (tests/support).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/pitch_quality_tables.h"
#include "tests/support/note_phrase.h"
#include "tests/support/signals.h"
#include "tests/support/sung_lines.h"

namespace zantrel::bench {

namespace {

constexpr double kRates[] = {44100.0, 48000.0};
constexpr double kJumpBaseHz = 223.88;    // A3 sung 30 cents sharp
constexpr double kJumpSideSeconds = 0.6;  // each side of a jump
// Dips are sought over this long after each jump frame.
constexpr double kJumpWindowSeconds = 0.15;
// Tick energy is read over this long from each note onset, shifted by the render's delay.
constexpr double kTickWindowSeconds = 0.12;
constexpr double kTickCornerHz = 3000.0;
// The high pass runs this long before the window: started there at rest, it
// would ring at a window that opens on sound (a shifted voice may start up to
// a period before its dry timing), a tick of the filter's own.
constexpr double kTickFilterLeadSeconds = 0.1;

// Frame levels of ours and of fat1 against the input over input frames [begin, end).
struct SideBySide {
    test::LevelChange ours;
    test::LevelChange fat1;
};

// Renders `in` through our corrector with no parameter changes and through fat1 at its defaults,
// and measures each against the input with its own delay. Both sides stay default LevelChange
// values when either render fails.
SideBySide levelsBoth(const OurBundles& bundles, const std::vector<float>& in, double rate, int begin, int end) {
    SideBySide s;
    const std::vector<float> ours = renderOurs(bundles.corrector, in, rate, {});
    const Fat1Output fat1 = renderFat1(in, rate, false);
    if (ours.empty() || fat1.samples.empty()) return s;
    s.ours = test::summariseLevelChange(test::levelChangeDb(in, ours, rate, kOurDelay, begin, end));
    s.fat1 = test::summariseLevelChange(test::levelChangeDb(in, fat1.samples, rate, fat1.delay, begin, end));
    return s;
}

// Energy above 3 kHz (a fourth-order Butterworth high pass, settled on what
// comes before) over [begin, end) of `x`, in dB re the whole energy there.
double highBandDb(const std::vector<float>& x, double rate, int begin, int end) {
    // Corner as angular frequency per sample: 2π × 3000 / 48000 ≈ 0.393 at 48 kHz.
    const double w = test::kTwoPi * kTickCornerHz / rate;
    double high = 0.0;
    double all = 0.0;
    // Per biquad section: the previous two inputs sit in [0] and [1], and the previous two outputs
    // in [2] and [3].
    double state[2][4] = {};
    // Filtering starts up to 100 ms before `begin`, clamped at the signal's start, but only frames
    // from `begin` on are summed.
    const int lead = std::max(0, begin - static_cast<int>(kTickFilterLeadSeconds * rate));
    for (int i = lead; i < end && i < static_cast<int>(x.size()); ++i) {
        double v = x[static_cast<size_t>(i)];
        if (i >= begin) all += v * v;
        int section = 0;
        // The two sections' Q values, 1 / (2 cos(π/8)) and 1 / (2 cos(3π/8)), cascade into a
        // fourth-order Butterworth response.
        for (double q : {0.5411961001461971, 1.3065629648763766}) {
            // High-pass biquad coefficients normalised by a0, recomputed for each sample and
            // section from the same w.
            const double alpha = std::sin(w) / (2.0 * q);
            const double a0 = 1.0 + alpha;
            const double b0 = (1.0 + std::cos(w)) / 2.0 / a0;
            const double b1 = -(1.0 + std::cos(w)) / a0;
            const double a1 = -2.0 * std::cos(w) / a0;
            const double a2 = (1.0 - alpha) / a0;
            double* s = state[section++];
            // Direct form I: each section's output becomes v, the input of the next section.
            const double y = b0 * v + b1 * s[0] + b0 * s[1] - a1 * s[2] - a2 * s[3];
            s[1] = s[0];
            s[0] = v;
            s[3] = s[2];
            s[2] = y;
            v = y;
        }
        if (i >= begin) high += v * v;
    }
    // Both sums are floored at 1e-30 before the ratio, so an all-silent window gives 0 dB instead
    // of the log of zero.
    return 10.0 * std::log10(std::max(high, 1e-30) / std::max(all, 1e-30));
}

struct TickFigures {
    // Starting at -300 dB lets the first note's figure replace it.
    double worstDb = -300.0;
    int worstNote = 0;
    double medianDb = 0.0;
};

TickFigures tickFigures(const test::NotePhrase& phrase, const std::vector<float>& x, double rate, int delay) {
    std::vector<double> db;
    TickFigures t;
    for (size_t k = 0; k < phrase.notes.size(); ++k) {
        const int begin = phrase.notes[k].onset + delay;
        const double d = highBandDb(x, rate, begin, begin + static_cast<int>(kTickWindowSeconds * rate));
        db.push_back(d);
        if (d > t.worstDb) {
            t.worstDb = d;
            t.worstNote = static_cast<int>(k);
        }
    }
    std::sort(db.begin(), db.end());
    // The upper median for even counts: with 16 notes it is index 8, the ninth smallest.
    t.medianDb = db[db.size() / 2];
    return t;
}

}  // namespace

// Each note is voice-like and 2 s long, rendered at 44.1 and 48 kHz at three pitches and two
// vibrato depths.
void vibratoTable(const OurBundles& ours) {
    std::printf("\n(a) Sung vibrato, 5.5 Hz, default settings (ours: retune 25 ms, flex tune 15 %%; fat1: its "
                "defaults), 2 s notes from 0.3 s: 10 ms output level minus input level\n");
    std::printf("| kHz | Hz | vibrato cents | ours worst dB | ours %% frames < -1 dB | fat1 worst dB | fat1 %% frames < -1 dB |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (double rate : kRates) {
        for (double hz : {110.0, 220.0, 330.0}) {
            for (double cents : {30.0, 80.0}) {
                const std::vector<float> in = test::vibratoNote(hz, cents, rate, 2.0, test::NoteWave::voiceLike);
                // Frames compared run from 0.3 s to 1.9 s, 13230 to 83790 at 44.1 kHz, leaving out
                // the note's last 0.1 s.
                const SideBySide s = levelsBoth(ours, in, rate, static_cast<int>(0.3 * rate),
                                                static_cast<int>(1.9 * rate));
                std::printf("| %.1f | %.0f | +-%.0f | %.2f | %.1f | %.2f | %.1f |\n", rate / 1000.0, hz, cents,
                            s.ours.worstDb, s.ours.dippingPercent, s.fat1.worstDb, s.fat1.dippingPercent);
            }
        }
    }
}

void legatoTable(const OurBundles& ours) {
    std::printf("\n(b) Legato jumps from and to %.2f Hz without silence, default settings: deepest 10 ms level "
                "(dB re input) within 150 ms of the jump\n", kJumpBaseHz);
    for (double rate : kRates) {
        for (test::NoteWave wave : {test::NoteWave::sine, test::NoteWave::voiceLike}) {
            std::printf("\n%s, %.1f kHz\n", test::waveName(wave).c_str(), rate / 1000.0);
            std::printf("| semitones | ours up | ours down | fat1 up | fat1 down |\n|---|---|---|---|---|\n");
            double worst[4] = {0.0, 0.0, 0.0, 0.0};
            for (int semitones = 1; semitones <= 12; ++semitones) {
                // The other note of the pair: 12 semitones above 223.88 Hz gives 447.76 Hz.
                const double far = kJumpBaseHz * std::exp2(semitones / 12.0);
                double row[4];
                int column = 0;
                // The jump up fills columns 0 and 2 (ours, fat1), and the jump down fills columns
                // 1 and 3.
                for (bool up : {true, false}) {
                    const std::vector<float> in = test::legatoJump(up ? kJumpBaseHz : far, up ? far : kJumpBaseHz,
                                                                   rate, kJumpSideSeconds, wave);
                    // The jump sits where the first side ends: 0.6 × 48000 = 28800 frames at 48
                    // kHz.
                    const int jump = static_cast<int>(kJumpSideSeconds * rate);
                    const SideBySide s =
                        levelsBoth(ours, in, rate, jump, jump + static_cast<int>(kJumpWindowSeconds * rate));
                    row[column] = s.ours.worstDb;
                    row[column + 2] = s.fat1.worstDb;
                    ++column;
                }
                // Worst starts at 0 dB, so the summary row shows the deepest level below zero, or
                // 0 when none fell below it.
                for (int c = 0; c < 4; ++c) worst[c] = std::min(worst[c], row[c]);
                std::printf("| %d | %.2f | %.2f | %.2f | %.2f |\n", semitones, row[0], row[1], row[2], row[3]);
            }
            std::printf("| worst | %.2f | %.2f | %.2f | %.2f |\n", worst[0], worst[1], worst[2], worst[3]);
        }
    }
}

void onsetTickTable(const OurBundles& ours) {
    std::printf("\n(c) Onset tick: the 16-note onset phrase, both hard-tuning; energy above 3 kHz in the first "
                "120 ms of each note, dB re the note's energy there\n");
    std::printf("| kHz | wave | ours worst dB (note) | ours median | fat1 worst dB (note) | fat1 median | input worst |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (double rate : kRates) {
        for (test::NoteWave wave : {test::NoteWave::sine, test::NoteWave::voiceLike}) {
            const test::NotePhrase phrase = test::notePhrase(rate, wave);
            const std::vector<float> oursOut = renderOurs(ours.corrector, phrase.samples, rate, ourHardTune());
            const Fat1Output fat1 = renderFat1(phrase.samples, rate, true);
            // A wave whose render failed on either side gets no row.
            if (oursOut.empty() || fat1.samples.empty()) continue;
            // Each render is timed by its own delay. The dry phrase at delay 0 gives the input's
            // own high-band figure as a baseline.
            const TickFigures a = tickFigures(phrase, oursOut, rate, kOurDelay);
            const TickFigures b = tickFigures(phrase, fat1.samples, rate, fat1.delay);
            const TickFigures input = tickFigures(phrase, phrase.samples, rate, 0);
            std::printf("| %.1f | %s | %.1f (%d) | %.1f | %.1f (%d) | %.1f | %.1f |\n", rate / 1000.0,
                        test::waveName(wave).c_str(), a.worstDb, a.worstNote, a.medianDb, b.worstDb, b.worstNote,
                        b.medianDb, input.worstDb);
        }
    }
}

}  // namespace zantrel::bench
