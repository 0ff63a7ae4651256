#pragma once
// Settings of pitch correction and the rule deciding which notes may be
// correction targets. Notes are MIDI numbers (69 = A4, 60 = C4).

#include <array>
#include <cstddef>
#include <cstdint>

namespace zantrel {

inline constexpr int kLowestNote = 24;
inline constexpr int kHighestNote = 107;

struct PitchControls {
    int32_t key = 0;             // tonic pitch class; callers clamp it to 0..11
    int32_t scale = 0;           // 0 chromatic, 1 major, anything else natural minor
    int32_t vocalRange = 0;      // index into vocalRanges; anything else acts as All
    double retuneSpeed = 25.0;   // ms; below 1 acts as 1
    double flexTune = 15.0;      // %
    double humanize = 0.0;       // %
    double referenceTuning = 440.0;  // Hz of A4
    double vibrato = 0.0;        // %, -100 removes, +100 doubles
    double formantBalance = 0.0; // %
    double mix = 1.0;            // wet share 0..1
    int32_t transpose = 0;       // semitones
    int32_t manualNote = -1;     // >= 0 overrides the automatic choice
    std::array<int8_t, 12> noteTargets{};  // by pitch class: <0 never, 0 scale, >0 always
    bool bypass = false;
};

struct VocalRange {
    const char* name;
    int lowestNote;  // inclusive
    int highestNote; // inclusive
};

inline constexpr std::array<VocalRange, 5> vocalRanges = {{
    {"All", kLowestNote, kHighestNote},
    {"Bass", 36, 64},
    {"Baritone", 43, 69},
    {"Alto/Tenor", 48, 81},
    {"Soprano", 60, 88},
}};

inline bool noteAllowed(int note, const PitchControls& controls) {
    static constexpr uint8_t major[12] = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
    static constexpr uint8_t minor[12] = {1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0};
    const int pitchClass = (note % 12 + 12) % 12;
    const int8_t target = controls.noteTargets[static_cast<std::size_t>(pitchClass)];
    if (target < 0) return false;
    if (target == 0 && controls.scale != 0) {
        const uint8_t* table = controls.scale == 1 ? major : minor;
        // Double modulo keeps a key outside 0..11 from reading past the table.
        if (table[((pitchClass - controls.key) % 12 + 12) % 12] != 1) return false;
    }
    const bool known = controls.vocalRange >= 0 && controls.vocalRange < static_cast<int>(vocalRanges.size());
    const VocalRange& range = vocalRanges[known ? static_cast<std::size_t>(controls.vocalRange) : 0];
    return note >= range.lowestNote && note <= range.highestNote;
}

// The allowed note in 24..107 nearest to a fractional note; a tie goes to the
// lower note. -1 when no note is allowed.
int nearestAllowedNote(double fractionalNote, const PitchControls& controls);

}  // namespace zantrel
