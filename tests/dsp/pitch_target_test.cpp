/*
 * Tests choosePitchTarget, which turns a detected frequency, the controls and the previous
 * NoteHold into a target note, a correction amount, a shift in semitones and the next NoteHold. A
 * caller feeds each returned hold into the next analysis, so the hold and smoothing tests thread
 * it through loops. Cases cover note choice by key, scale, manual note and transpose, the flex
 * window and ramp, hold counting with humanize, and the fast and slow smoothed notes whose
 * difference gives the vibrato term.
 */
#include "dsp/pitch_target.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/notes.h"

namespace zantrel {
namespace {

using test::hzOfNote;

TEST(PitchTarget, WorkedExampleOnANewNote) {
    // The expected numbers agree with shift = amount × (note − observedNote): 0.9852 × (58 −
    // 57.5423) ≈ 0.4510.
    const PitchTarget t = choosePitchTarget(227.0, PitchControls{}, NoteHold{});
    EXPECT_EQ(t.note, 58);
    EXPECT_NEAR(t.observedNote, 57.5423, 5e-5);
    EXPECT_NEAR(t.amount, 0.9852, 5e-5);
    EXPECT_NEAR(t.shiftSemitones, 0.4510, 5e-5);
    EXPECT_EQ(t.hold.heldNote, 58);
    EXPECT_EQ(t.hold.heldCount, 0);
    EXPECT_EQ(t.hold.fastNote, t.observedNote);  // smoothed notes restart: no vibrato term
    EXPECT_EQ(t.hold.slowNote, t.observedNote);
}

TEST(PitchTarget, NoteChoice) {
    struct Case {
        const char* what;
        double hz;
        int key, scale, manual, transpose;
        int expectedNote;
        double expectedShift;
    };
    PitchControls base;
    // With flexTune 0 there is no window, so amount is 1 and each expected shift is the full
    // distance from the sung note to the chosen one.
    base.flexTune = 0.0;
    const std::vector<Case> cases = {
        // 220 Hz is note 57 exactly; F# major holds G# and A# but not A.
        {"tie goes to the lower note", 220.0, 6, 1, -1, 0, 56, -1.0},
        {"on a note: nothing to do", 220.0, 0, 1, -1, 0, 57, 0.0},
        {"manual note, full amount", 440.0, 0, 0, 60, 0, 60, -9.0},
        {"manual note outside the scale", 440.0, 0, 1, 61, 0, 61, -8.0},
        {"transpose shifts and names", 440.0, 0, 0, -1, 3, 69, 3.0},
        {"nearest in D major", hzOfNote(63.6), 2, 1, -1, 0, 64, 0.4},
    };
    for (const Case& c : cases) {
        PitchControls p = base;
        p.key = c.key;
        p.scale = c.scale;
        p.manualNote = c.manual;
        p.transpose = c.transpose;
        // Each case starts from an empty NoteHold so that no earlier note affects the choice.
        const PitchTarget t = choosePitchTarget(c.hz, p, NoteHold{});
        EXPECT_EQ(t.note, c.expectedNote) << c.what;
        EXPECT_NEAR(t.shiftSemitones, c.expectedShift, 1e-9) << c.what;
    }
}

TEST(PitchTarget, ManualNoteIgnoresTargetsAndRange) {
    PitchControls p;
    p.manualNote = 100;
    p.vocalRange = 1;  // Bass ends at 64
    p.noteTargets[4] = -1;
    // 440 Hz is note 69, so the manual note 100 needs 100 − 69 = 31 semitones, whatever the range
    // and the disabled target say.
    const PitchTarget t = choosePitchTarget(440.0, p, NoteHold{});
    EXPECT_EQ(t.note, 100);
    EXPECT_NEAR(t.shiftSemitones, 31.0, 1e-9);
}

TEST(PitchTarget, NoAllowedNoteClearsTheHoldButKeepsTheSmoothing) {
    PitchControls p;
    // Marking every target −1 leaves no note to choose. The note and hold come back as −1 and 0,
    // while the smoothed values pass through unchanged.
    p.noteTargets.fill(-1);
    const NoteHold before{69, 12, 69.1, 69.05};
    const PitchTarget t = choosePitchTarget(440.0, p, before);
    EXPECT_EQ(t.note, -1);
    EXPECT_EQ(t.hold.heldNote, -1);
    EXPECT_EQ(t.hold.heldCount, 0);
    EXPECT_EQ(t.hold.fastNote, 69.1);
    EXPECT_EQ(t.hold.slowNote, 69.05);
}

TEST(PitchTarget, FlexWindowAndRamp) {
    struct Case {
        double flex;
        double deviation;  // sung sharp of note 69 by this many semitones
        double amount;
    };
    // At flex 15 the window is 0.072 and the ramp runs from there to 0.5. At deviation 0.2, t =
    // 0.128 / 0.428 ≈ 0.299 and amount = 1 − 0.15 × 0.701 ≈ 0.895. At flex 100 the ramp is only
    // 0.02 wide and amount equals t.
    const std::vector<Case> cases = {
        {15.0, 0.05, 0.0},      // inside the 0.072 window
        {15.0, 0.2, 1.0 - 0.15 * (1.0 - (0.2 - 0.072) / 0.428)},
        {0.0, 0.01, 1.0},       // no window at all
        {-20.0, 0.01, 1.0},
        {100.0, 0.45, 0.0},     // window 0.48
        {100.0, 0.49, 0.5},     // ramp floor 0.02: t = 0.5
        {300.0, 0.49, 0.5},     // above 100 acts as 100
    };
    for (const Case& c : cases) {
        PitchControls p;
        p.flexTune = c.flex;
        const PitchTarget t = choosePitchTarget(hzOfNote(69.0 + c.deviation), p, NoteHold{});
        // Every deviation is below half a semitone, so the nearest note must stay 69.
        ASSERT_EQ(t.note, 69);
        EXPECT_NEAR(t.amount, c.amount, 1e-9) << "flex " << c.flex << " deviation " << c.deviation;
    }
}

TEST(PitchTarget, HoldCountsUpToFiftyAndHumanizeFollowsIt) {
    PitchControls p;
    p.flexTune = 0.0;
    p.humanize = 100.0;
    NoteHold hold;
    std::vector<double> amounts;
    // Each call gets the previous call's hold, so heldCount rises by one per analysis at a steady
    // 69.3.
    for (int i = 0; i < 60; ++i) {
        const PitchTarget t = choosePitchTarget(hzOfNote(69.3), p, hold);
        hold = t.hold;
        amounts.push_back(t.amount);
    }
    EXPECT_EQ(hold.heldCount, 50);
    EXPECT_DOUBLE_EQ(amounts[6], 1.0);                        // hold factor 0 up to 6 analyses
    // At index 16 the hold term is 0.02 × 16 − 0.12 = 0.2, doubled to 0.4. Scaled by 0.65 that
    // gives amount 0.74. At 31 the term reaches 1, so amount settles at 1 − 0.65 = 0.35.
    EXPECT_DOUBLE_EQ(amounts[16], 1.0 - 0.65 * 2.0 * (0.02 * 16 - 0.12));
    EXPECT_DOUBLE_EQ(amounts[31], 0.35);                      // full humanize from 31
    EXPECT_DOUBLE_EQ(amounts[59], 0.35);
}

// The first three analyses of a note see its start in their window; each
// restarts the smoothing, so their leaning readings leave no vibrato term.
TEST(PitchTarget, FirstAnalysesOfANoteRestartTheSmoothing) {
    PitchControls p;
    p.flexTune = 100.0;
    NoteHold hold;
    for (double note : {69.2, 69.1, 69.05}) {
        const PitchTarget t = choosePitchTarget(hzOfNote(note), p, hold);
        hold = t.hold;
        EXPECT_NEAR(hold.fastNote, note, 1e-9);
        EXPECT_EQ(hold.fastNote, hold.slowNote);
        EXPECT_NEAR(t.shiftSemitones, 0.0, 1e-12) << note;
    }
    // Three analyses of one note leave heldCount at 2, because the first sets it to 0.
    EXPECT_EQ(hold.heldCount, 2);
    const PitchTarget fourth = choosePitchTarget(hzOfNote(69.0), p, hold);
    // From the fourth analysis both smoothed notes step from 69.05 toward the new reading by their
    // own fixed fractions instead of restarting.
    EXPECT_NEAR(fourth.hold.slowNote, 69.05 - 0.15351827510938598 * 0.05, 1e-9);
    EXPECT_NEAR(fourth.hold.fastNote, 69.05 - 0.6321205588285577 * 0.05, 1e-9);
}

TEST(PitchTarget, SmoothedNotesAndVibrato) {
    PitchControls p;
    p.flexTune = 100.0;  // keep the note-distance term out: 69.1 lies in the window
    // heldCount 3 is past the restart stage, so both smoothed notes step from 69.0 and their
    // difference is the vibrato term.
    const NoteHold before{69, 3, 69.0, 69.0};
    struct Case {
        double vibrato;
        double factor;
    };
    // The expected factor is 1 + vibrato / 100 held to [0, 2]: −100 and −400 give 0, 50 gives 1.5
    // and 100 gives 2.
    for (const Case& c : {Case{0.0, 1.0}, Case{-100.0, 0.0}, Case{100.0, 2.0}, Case{-400.0, 0.0}, Case{50.0, 1.5}}) {
        p.vibrato = c.vibrato;
        const PitchTarget t = choosePitchTarget(hzOfNote(69.1), p, before);
        EXPECT_EQ(t.hold.heldCount, 4);
        EXPECT_NEAR(t.hold.fastNote, 69.0 + 0.6321205588285577 * 0.1, 1e-9);
        EXPECT_NEAR(t.hold.slowNote, 69.0 + 0.15351827510938598 * 0.1, 1e-9);
        EXPECT_NEAR(t.shiftSemitones, c.factor * (t.hold.fastNote - t.hold.slowNote), 1e-12) << c.vibrato;
    }
    p.vibrato = 0.0;
    // A jump of more than 0.6 semitone within the held note restarts both.
    const PitchTarget jump = choosePitchTarget(hzOfNote(69.45), p, NoteHold{69, 3, 68.8, 68.8});
    EXPECT_NEAR(jump.hold.fastNote, 69.45, 1e-9);
    EXPECT_EQ(jump.hold.fastNote, jump.hold.slowNote);
    // The vibrato term is limited to 0.35 semitone.
    const PitchTarget wide = choosePitchTarget(hzOfNote(69.0), p, NoteHold{69, 3, 69.0, 68.5});
    EXPECT_NEAR(wide.hold.fastNote - wide.hold.slowNote, 0.5 * (1.0 - 0.15351827510938598), 1e-9);
    EXPECT_NEAR(wide.shiftSemitones, 0.35, 1e-12);
}

}  // namespace
}  // namespace zantrel
