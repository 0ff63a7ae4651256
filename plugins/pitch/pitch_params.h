/*
 * The parameter table is built once at compile time by makePitchParameters. Each row holds a
 * title, units, a step count, a default and a role, and the rows are indexed by the IDs below.
 * pitchDefaults is read from the same rows. pitchIsMeterId and pitchIsStoredId classify an ID by
 * its row's role, and any ID of 63 or more is neither.
 */
#pragma once
// The pitch corrector's 63 parameters: the one table that the processor's
// defaults, the controller's registration, the state layout and the value
// text all read. A parameter's normalised value is its plain value.

#include <array>
#include <cstdint>

namespace zantrel {

// One past the highest ID, the playhead at 62.
inline constexpr int kPitchParamCount = 63;
using PitchParams = std::array<double, kPitchParamCount>;

// Parameter IDs (index into the table and into PitchParams).
enum PitchParamId : uint32_t {
    kPitchKey = 0,
    kPitchScale = 1,
    kPitchRetuneSpeed = 2,
    kPitchFlexTune = 3,
    kPitchTranspose = 4,
    kPitchMix = 5,
    kPitchBypass = 6,
    kPitchDetectedPitch = 7,  // meters 7..11
    kPitchTargetNote = 8,
    kPitchConfidence = 9,
    kPitchInputPeak = 10,
    kPitchOutputPeak = 11,
    kPitchVocalRange = 12,
    kPitchHumanize = 13,
    kPitchReferenceTuning = 14,
    kPitchFirstNoteTarget = 15,  // C .. B: 15..26
    kPitchVibrato = 27,
    kPitchFormantBalance = 28,
    kPitchManualPitch = 29,
    kPitchFirstManualSlot = 30,  // slots 1..32: 30..61
    kPitchManualPlayhead = 62,   // meter
};

// Equals ManualLane::kSlots, and slots 30..61 end just before the playhead at 62.
inline constexpr int kManualSlotCount = 32;

enum class PitchParamRole {
    control,  // automatable, stored
    bypass,   // automatable, stored, the plug-in's bypass
    meter,    // read-only output, never stored
};

struct PitchParameter {
    // pitchRow zero-fills the title and copies at most 23 characters into it, so the title always
    // ends in a terminator.
    char title[24];
    const char* units;  // "" for none
    // 0 means a continuous value; otherwise the value has stepCount + 1 positions, for example 12
    // for Key and 3 for Scale.
    int32_t stepCount;
    double defaultValue;
    PitchParamRole role;
};

namespace detail {

constexpr PitchParameter pitchRow(const char* title, const char* units, int32_t steps, double defaultValue,
                                  PitchParamRole role = PitchParamRole::control) {
    PitchParameter row{{}, units, steps, defaultValue, role};
    // Longer titles are cut at 23 characters.
    for (int i = 0; i < 23 && title[i] != '\0'; ++i) row.title[i] = title[i];
    return row;
}

constexpr std::array<PitchParameter, kPitchParamCount> makePitchParameters() {
    constexpr const char* targetTitles[12] = {"Target C",  "Target C#", "Target D",  "Target D#",
                                              "Target E",  "Target F",  "Target F#", "Target G",
                                              "Target G#", "Target A",  "Target A#", "Target B"};
    constexpr PitchParamRole meter = PitchParamRole::meter;
    // Every index 0..62 is assigned below, so none of these zero rows survives.
    std::array<PitchParameter, kPitchParamCount> rows{};
    rows[kPitchKey] = pitchRow("Key", "", 11, 0.0);
    rows[kPitchScale] = pitchRow("Scale", "", 2, 0.0);
    rows[kPitchRetuneSpeed] = pitchRow("Retune speed", "ms", 0, 0.25);
    rows[kPitchFlexTune] = pitchRow("Flex tune", "%", 0, 0.15);
    // 25 positions, and the default 0.5 is the middle one.
    rows[kPitchTranspose] = pitchRow("Transpose", "st", 24, 0.5);
    rows[kPitchMix] = pitchRow("Mix", "%", 0, 1.0);
    rows[kPitchBypass] = pitchRow("Bypass", "", 1, 0.0, PitchParamRole::bypass);
    rows[kPitchDetectedPitch] = pitchRow("Detected pitch", "Hz", 0, 0.0, meter);
    rows[kPitchTargetNote] = pitchRow("Target note", "", 0, 0.0, meter);
    rows[kPitchConfidence] = pitchRow("Confidence", "%", 0, 0.0, meter);
    rows[kPitchInputPeak] = pitchRow("Input peak", "dBFS", 0, 0.0, meter);
    rows[kPitchOutputPeak] = pitchRow("Output peak", "dBFS", 0, 0.0, meter);
    rows[kPitchVocalRange] = pitchRow("Vocal range", "", 4, 0.0);
    rows[kPitchHumanize] = pitchRow("Humanize", "%", 0, 0.0);
    // pitchControls maps 0.5 to 440 Hz.
    rows[kPitchReferenceTuning] = pitchRow("Reference tuning", "Hz", 0, 0.5);
    // Three positions each, defaulting to the middle one, 0.5.
    for (int k = 0; k < 12; ++k) rows[kPitchFirstNoteTarget + k] = pitchRow(targetTitles[k], "", 2, 0.5);
    rows[kPitchVibrato] = pitchRow("Vibrato cut/boost", "%", 0, 0.5);
    rows[kPitchFormantBalance] = pitchRow("Formant balance", "%", 0, 0.0);
    rows[kPitchManualPitch] = pitchRow("Manual pitch", "", 1, 0.0);
    for (int k = 0; k < kManualSlotCount; ++k) {
        // "Manual slot %02d" of the slot number 1..32
        char title[] = "Manual slot 00";
        title[12] = static_cast<char>('0' + (k + 1) / 10);
        // Example: k = 8 writes the digits 0 and 9, giving "Manual slot 09", and k = 31 gives
        // "Manual slot 32".
        title[13] = static_cast<char>('0' + (k + 1) % 10);
        // The default 0 leaves each slot on Auto, since manualSlotNote gives -1 for values up to
        // 0.001.
        rows[kPitchFirstManualSlot + k] = pitchRow(title, "", 0, 0.0);
    }
    rows[kPitchManualPlayhead] = pitchRow("Manual playhead", "s", 0, 0.0, meter);
    return rows;
}

constexpr PitchParams defaultsOf(const std::array<PitchParameter, kPitchParamCount>& rows) {
    PitchParams values{};
    // Meters default to 0 like every other row that sets 0.
    for (int i = 0; i < kPitchParamCount; ++i) values[i] = rows[i].defaultValue;
    return values;
}

}  // namespace detail

inline constexpr std::array<PitchParameter, kPitchParamCount> pitchParameters = detail::makePitchParameters();

// Default normalised values by ID; the meters' slots 0.
inline constexpr PitchParams pitchDefaults = detail::defaultsOf(pitchParameters);

constexpr bool pitchIsMeterId(uint32_t id) {
    // IDs past the table are not meters.
    return id < kPitchParamCount && pitchParameters[id].role == PitchParamRole::meter;
}

// IDs 0..6 and 12..61: set by the host, kept in the state.
constexpr bool pitchIsStoredId(uint32_t id) { return id < kPitchParamCount && !pitchIsMeterId(id); }

}  // namespace zantrel
