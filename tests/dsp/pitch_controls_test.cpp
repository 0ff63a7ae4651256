#include "dsp/pitch_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dsp/note_names.h"

namespace zantrel {
namespace {

PitchControls keyed(int key, int scale, int range = 0) {
    PitchControls c;
    c.key = key;
    c.scale = scale;
    c.vocalRange = range;
    return c;
}

// Allowed pitch classes of octave 5 (notes 60..71) as a 12-character mask.
std::string allowedMask(const PitchControls& c) {
    std::string mask;
    for (int n = 60; n < 72; ++n) mask += noteAllowed(n, c) ? '1' : '0';
    return mask;
}

TEST(NoteAllowed, ScalesByKey) {
    struct Case {
        int key;
        int scale;
        const char* mask;  // C C# D D# E F F# G G# A A# B
    };
    const std::vector<Case> cases = {
        {0, 0, "111111111111"},  // chromatic ignores the key
        {5, 0, "111111111111"},
        {0, 1, "101011010101"},  // C major
        {2, 1, "011010110101"},  // D major: C refused, C# allowed
        {9, 2, "101011010101"},  // A minor: A B C D E F G
        {9, 7, "101011010101"},  // any scale value but 0 and 1 is minor
        {9, -1, "101011010101"},
        {0, 2, "101101011010"},  // C minor
        {11, 1, "010110101011"}, // B major
    };
    for (const Case& c : cases) {
        EXPECT_EQ(allowedMask(keyed(c.key, c.scale)), c.mask) << "key " << c.key << " scale " << c.scale;
    }
}

TEST(NoteAllowed, TargetsRangesAndBounds) {
    struct Case {
        int note;
        int scale;
        int range;
        int targetPitchClass;  // -1: no target set
        int target;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {61, 0, 0, 1, -1, false},   // -1 removes even in chromatic
        {61, 1, 0, 1, 1, true},     // +1 adds C# to C major
        {61, 1, 0, 1, 5, true},     // any positive acts as +1
        {62, 0, 0, 2, -100, false}, // any negative acts as -1
        {61, 1, 0, 0, -1, false},   // a target elsewhere changes nothing here
        {23, 0, 0, 11, 1, false},   // outside 24..107 even with +1
        {108, 0, 0, 0, 1, false},
        {24, 0, 0, 0, 1, true},
        {107, 1, 0, -1, 0, true},   // B in C major
        {24, 1, 9, -1, 0, true},    // unknown range acts as All
        {107, 0, -1, -1, 0, true},
        {65, 0, 1, 5, 1, false},    // Bass ends at 64, also for +1
        {64, 0, 1, -1, 0, true},
        {36, 0, 1, -1, 0, true},
        {35, 0, 1, -1, 0, false},
        {42, 0, 2, -1, 0, false},   // Baritone 43..69
        {69, 0, 2, -1, 0, true},
        {70, 0, 2, -1, 0, false},
        {48, 0, 3, -1, 0, true},    // Alto/Tenor 48..81
        {82, 0, 3, -1, 0, false},
        {60, 0, 4, -1, 0, true},    // Soprano 60..88
        {89, 0, 4, -1, 0, false},
        {-1, 0, 0, 11, 0, false},   // negative notes: pitch class 11, below range
        {-12, 0, 0, 0, -1, false},
    };
    for (const Case& c : cases) {
        PitchControls p = keyed(0, c.scale, c.range);
        if (c.targetPitchClass >= 0) p.noteTargets[static_cast<size_t>(c.targetPitchClass)] = static_cast<int8_t>(c.target);
        EXPECT_EQ(noteAllowed(c.note, p), c.allowed)
            << "note " << c.note << " scale " << c.scale << " range " << c.range << " target " << c.target;
    }
}

TEST(NoteAllowed, EveryTargetRemovedAllowsNothing) {
    PitchControls c;
    c.noteTargets.fill(-1);
    for (int n = 0; n < 128; ++n) EXPECT_FALSE(noteAllowed(n, c)) << n;
    EXPECT_EQ(nearestAllowedNote(60.2, c), -1);
}

TEST(NearestAllowedNote, NearestWithTiesToTheLowerNote) {
    struct Case {
        double observed;
        int scale;
        int expected;
    };
    const std::vector<Case> cases = {
        {61.0, 1, 60},    // C# in C major: C and D equally near
        {61.01, 1, 62},
        {60.5, 0, 60},    // chromatic tie
        {60.51, 0, 61},
        {10.0, 0, 24},    // the search covers 24..107 only
        {130.0, 1, 107},
    };
    for (const Case& c : cases) EXPECT_EQ(nearestAllowedNote(c.observed, keyed(0, c.scale)), c.expected) << c.observed;
}

TEST(PitchControls, Defaults) {
    const PitchControls c;
    EXPECT_EQ(c.key, 0);
    EXPECT_EQ(c.scale, 0);
    EXPECT_EQ(c.vocalRange, 0);
    EXPECT_EQ(c.retuneSpeed, 25.0);
    EXPECT_EQ(c.flexTune, 15.0);
    EXPECT_EQ(c.humanize, 0.0);
    EXPECT_EQ(c.referenceTuning, 440.0);
    EXPECT_EQ(c.vibrato, 0.0);
    EXPECT_EQ(c.formantBalance, 0.0);
    EXPECT_EQ(c.mix, 1.0);
    EXPECT_EQ(c.transpose, 0);
    EXPECT_EQ(c.manualNote, -1);
    for (int8_t t : c.noteTargets) EXPECT_EQ(t, 0);
    EXPECT_FALSE(c.bypass);
}

TEST(NoteNames, Tables) {
    EXPECT_STREQ(notes[0], "C");
    EXPECT_STREQ(notes[1], "C#");
    EXPECT_STREQ(notes[11], "B");
    EXPECT_STREQ(scales[0], "Chromatic");
    EXPECT_STREQ(scales[2], "Minor");
    EXPECT_STREQ(vocalRanges[3].name, "Alto/Tenor");
}

}  // namespace
}  // namespace zantrel
