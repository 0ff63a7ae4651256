/*
 * Converts between a normalised parameter value and its host text for this kind's IDs. Both
 * directions sort an ID the same way. Bypass uses the words On and Off, and meters use a plain
 * number in 0..1. Controls go through the kind's table row: harmony's key and scale show names,
 * one-step controls show On or Off, stepped controls show whole numbers, and continuous ones show
 * decimals.
 */
#include "plugins/fx/fx_value_text.h"

#include <cmath>
#include <cstring>

#include "dsp/note_names.h"
#include "platform/vst3/sdk/ustring.h"
#include "plugins/common/locale_free_number.h"
#include "plugins/common/typed_text.h"
#include "plugins/fx/fx_params.h"

namespace zantrel {

namespace {

constexpr uint32_t kKeyId = 0;
constexpr uint32_t kScaleId = 1;
constexpr int kTextBytes = 64;

template <size_t N>
int indexOfName(const std::array<const char*, N>& names, const char* text) {
    for (size_t i = 0; i < N; ++i) {
        if (std::strcmp(names[i], text) == 0) return static_cast<int>(i);
    }
    return -1;
}

// Harmony IDs 0 and 1 are shown as note and scale names instead of numbers.
bool namedValues(FxKind kind, uint32_t id) { return kind == FxKind::harmony && (id == kKeyId || id == kScaleId); }

}  // namespace

bool fxValueToText(FxKind kind, uint32_t id, double normalized, char16_t (&text)[128]) {
    if (!fxIsKnownId(kind, id) || !std::isfinite(normalized)) return false;
    char buffer[kTextBytes] = {};

    if (id == kFxBypassId) {
        // Bypass reads as On from 0.5 up.
        std::strcpy(buffer, normalized >= 0.5 ? "On" : "Off");
    } else if (fxIsMeterId(kind, id)) {
        formatFixed(normalized, 2, false, buffer, sizeof buffer);
    } else {
        const FxControl& row = fxSpec(kind).controls[id];
        const double plain = fxDenormalize(row, normalized);
        const double rounded = std::round(plain);
        if (namedValues(kind, id)) {
            const double last = id == kKeyId ? 11.0 : 2.0;
            // The index is clamped to its table: key 0..11, scale 0..2. A Scale value of 2.6
            // rounds to 3 and clamps to scales[2].
            const auto index = static_cast<size_t>(std::fmin(std::fmax(rounded, 0.0), last));
            std::strcpy(buffer, id == kKeyId ? notes[index] : scales[index]);
        } else if (row.steps == 1) {
            std::strcpy(buffer, rounded >= 0.5 ? "On" : "Off");
        } else if (row.steps > 1) {
            formatFixed(rounded, 0, true, buffer, sizeof buffer);
        } else {
            // One decimal below a magnitude of 100, none from 100 up.
            formatFixed(plain, std::fabs(plain) >= 100.0 ? 0 : 1, false, buffer, sizeof buffer);
        }
    }
    Steinberg::widenString(text, 128, buffer);
    return true;
}

bool fxTextToValue(FxKind kind, uint32_t id, const char16_t* text, double& normalized) {
    if (!fxIsKnownId(kind, id)) return false;
    char buffer[kTypedTextUnits + 1] = {};
    if (!narrowTypedText(text, buffer)) return false;

    const bool toggle = id != kFxBypassId && fxIsControlId(kind, id) && fxSpec(kind).controls[id].steps == 1;
    if (id == kFxBypassId || toggle) {
        if (std::strcmp(buffer, "On") == 0 || std::strcmp(buffer, "Off") == 0) {
            // The second character tells the two words apart: only On has 'n' there.
            normalized = buffer[1] == 'n' ? 1.0 : 0.0;
            return true;
        }
        // A one-step control that gets other text falls through to number parsing; Bypass accepts
        // only the two words.
        if (id == kFxBypassId) return false;
    }

    double value = 0.0;
    if (fxIsMeterId(kind, id)) {
        if (!parseWholeNumber(buffer, value) || !std::isfinite(value)) return false;
        // Meter text is clamped into 0..1 rather than refused.
        normalized = std::fmin(std::fmax(value, 0.0), 1.0);
        return true;
    }

    const FxControl& row = fxSpec(kind).controls[id];
    if (namedValues(kind, id)) {
        const int index = id == kKeyId ? indexOfName(notes, buffer) : indexOfName(scales, buffer);
        if (index >= 0) {
            normalized = fxNormalize(row, index);
            return true;
        }
    }
    // A harmony key or scale typed as a number also reaches this point, read in plain units.
    if (!parseWholeNumber(buffer, value) || !std::isfinite(value)) return false;
    normalized = fxNormalize(row, value);
    return true;
}

}  // namespace zantrel
