#include "plugins/pitch/pitch_value_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dsp/note_names.h"
#include "dsp/pitch_controls.h"
#include "dsp/sample_guard.h"
#include "platform/vst3/sdk/ustring.h"
#include "plugins/common/locale_free_number.h"
#include "plugins/common/typed_text.h"
#include "plugins/pitch/manual_lane.h"
#include "plugins/pitch/pitch_params.h"
#include "plugins/pitch/pitch_steps.h"

namespace zantrel {

namespace {

constexpr size_t kTextBytes = 64;
constexpr int kLowestOctave = 2;  // manual slots hold C2 (36) .. C7 (96)
constexpr int kHighestOctave = 7;
constexpr int kLowestManualNote = 36;
constexpr int kHighestManualNote = 96;

// How a number parameter's value v reads: scale * v + offset, with these
// decimals, signed or not. Typed text of the transpose is read this way too,
// though its value text is the whole step it applies.
struct NumberFormat {
    double scale;
    double offset;
    int decimals;
    bool sign;
};

// The number parameters, the meters included; decimals < 0 for every other ID.
constexpr NumberFormat numberFormat(uint32_t id) {
    switch (id) {
        case kPitchRetuneSpeed:
        case kPitchFlexTune:
        case kPitchMix:
        case kPitchConfidence:
        case kPitchHumanize:
        case kPitchFormantBalance: return {100.0, 0.0, 0, false};
        case kPitchTranspose: return {24.0, -12.0, 0, true};
        case kPitchDetectedPitch: return {1000.0, 0.0, 1, false};
        case kPitchTargetNote: return {127.0, 0.0, 0, false};
        case kPitchInputPeak:
        case kPitchOutputPeak: return {60.0, -60.0, 1, false};
        case kPitchReferenceTuning: return {20.0, 430.0, 1, false};
        case kPitchVibrato: return {200.0, -100.0, 0, true};
        case kPitchManualPlayhead: return {8.0, 0.0, 2, false};
        default: return {0.0, 0.0, -1, false};
    }
}

bool isToggle(uint32_t id) { return id == kPitchBypass || id == kPitchManualPitch; }
bool isNoteTarget(uint32_t id) { return id >= kPitchFirstNoteTarget && id < kPitchFirstNoteTarget + 12; }
bool isManualSlot(uint32_t id) { return id >= kPitchFirstManualSlot && id < kPitchFirstManualSlot + kManualSlotCount; }

const char* noteTargetWord(double v) {
    constexpr const char* words[] = {"Off", "Scale", "On"};
    return words[pitchNoteTarget(v) + 1];
}

void manualSlotText(double v, char (&out)[kTextBytes]) {
    const int note = manualSlotNote(v);
    if (note < 0) {
        std::strcpy(out, "Auto");
        return;
    }
    std::snprintf(out, sizeof out, "%s%d", notes[static_cast<size_t>(note % 12)], note / 12 - 1);
}

// Index of `text` among `count` names taken from `nameOf`, or -1.
template <typename NameOf>
int indexOfWord(const char* text, int count, NameOf nameOf) {
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(nameOf(i), text) == 0) return i;
    }
    return -1;
}

// A note name followed by an octave from 2 to 7: "C4", "C#2", "C 4". The
// octave is checked before any note number is formed, so no text can wrap
// around into an accepted note.
bool parseManualNote(const char* text, int& note) {
    for (size_t index = 0; index < notes.size(); ++index) {
        const size_t length = std::strlen(notes[index]);
        if (std::strncmp(text, notes[index], length) != 0) continue;
        long long octave = 0;
        if (!parseWholeInteger(text + length, octave)) continue;
        if (octave < kLowestOctave || octave > kHighestOctave) continue;
        const int m = 12 * static_cast<int>(octave) + static_cast<int>(index) + 12;
        if (m < kLowestManualNote || m > kHighestManualNote) continue;
        note = m;
        return true;
    }
    return false;
}

// One finite number, with white space before it and only spaces after it.
bool parseNumber(const char* text, double& x) { return parseNumberBeforeSpaces(text, x) && std::isfinite(x); }

}  // namespace

bool pitchValueToText(uint32_t id, double normalized, char16_t (&text)[128]) {
    if (id >= kPitchParamCount || !std::isfinite(normalized)) return false;
    const double v = std::clamp(normalized, 0.0, 1.0);
    char buffer[kTextBytes] = {};
    const NumberFormat number = numberFormat(id);
    if (id == kPitchTranspose) {
        // The whole semitones the processor applies, not 24 v - 12 rounded
        // by the formatter's own rule, which differs at the half steps.
        formatFixed(pitchTranspose(v), 0, true, buffer, sizeof buffer);
    } else if (number.decimals >= 0) {
        formatFixed(number.scale * v + number.offset, number.decimals, number.sign, buffer, sizeof buffer);
    } else if (id == kPitchKey) {
        std::strcpy(buffer, notes[static_cast<size_t>(pitchStepIndex(v, 11))]);
    } else if (id == kPitchScale) {
        std::strcpy(buffer, scales[static_cast<size_t>(pitchStepIndex(v, 2))]);
    } else if (id == kPitchVocalRange) {
        std::strcpy(buffer, vocalRanges[static_cast<size_t>(pitchStepIndex(v, 4))].name);
    } else if (isToggle(id)) {
        std::strcpy(buffer, v >= 0.5 ? "On" : "Off");
    } else if (isNoteTarget(id)) {
        std::strcpy(buffer, noteTargetWord(v));
    } else {
        manualSlotText(v, buffer);
    }
    Steinberg::widenString(text, 128, buffer);
    return true;
}

bool pitchTextToValue(uint32_t id, const char16_t* text, double& normalized) {
    if (!pitchIsStoredId(id)) return false;
    char buffer[kTypedTextUnits + 1] = {};
    if (!narrowTypedText(text, buffer)) return false;

    int index = -1;
    double value = 0.0;
    if (id == kPitchKey) {
        index = indexOfWord(buffer, 12, [](int i) { return notes[static_cast<size_t>(i)]; });
        value = index / 11.0;
    } else if (id == kPitchScale) {
        index = indexOfWord(buffer, 3, [](int i) { return scales[static_cast<size_t>(i)]; });
        value = index / 2.0;
    } else if (id == kPitchVocalRange) {
        index = indexOfWord(buffer, 5, [](int i) { return vocalRanges[static_cast<size_t>(i)].name; });
        value = index / 4.0;
    } else if (isToggle(id)) {
        static constexpr const char* words[] = {"Off", "On", "0", "1"};
        index = indexOfWord(buffer, 4, [](int i) { return words[i]; });
        value = index % 2;
    } else if (isNoteTarget(id)) {
        static constexpr const char* words[] = {"Off", "Scale", "On"};
        index = indexOfWord(buffer, 3, [](int i) { return words[i]; });
        value = index / 2.0;
    } else if (isManualSlot(id)) {
        int note = 0;
        if (std::strcmp(buffer, "Auto") == 0) {
            index = 0;
        } else if (parseManualNote(buffer, note)) {
            index = 0;
            value = (note - 35) / 61.0;
        }
    } else {
        double x = 0.0;
        if (!parseNumber(buffer, x)) return false;
        const NumberFormat number = numberFormat(id);
        normalized = std::clamp((x - number.offset) / number.scale, 0.0, 1.0);
        return true;
    }
    if (index < 0) return false;
    normalized = value;
    return true;
}

}  // namespace zantrel
