/*
 * Registers a linear parameter table with the host and turns values into text and typed text back
 * into values. The table index of each row is its parameter ID. tableValueText and tableTextValue
 * check the ID against the table, then hand the row to linearValueText or linearTextValue.
 */
#include "plugins/common/linear_params.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/vst3/sdk/ustring.h"
#include "plugins/common/locale_free_number.h"
#include "plugins/common/typed_text.h"

namespace zantrel {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Control rows, and any role not listed, are only automatable.
int32 flagsOf(ParamRole role) {
    switch (role) {
        case ParamRole::bypass: return ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
        case ParamRole::meter: return ParameterInfo::kIsReadOnly;
        case ParamRole::control: break;
    }
    return ParameterInfo::kCanAutomate;
}

// Comparison is exact and case-sensitive, so "ON" or " on" match nothing.
bool isOneOf(const char* text, const char* const (&words)[3]) {
    for (const char* word : words) {
        if (std::strcmp(text, word) == 0) return true;
    }
    return false;
}

}  // namespace

// The title and units buffers are reused across rows; units are widened only when the row has
// them, and a null units pointer is passed otherwise. Bypass rows get one step (a toggle), the
// rest zero (continuous).
void registerLinearParams(ParameterContainer& parameters, std::span<const LinearParam> table) {
    String128 title;
    String128 units;
    for (size_t id = 0; id < table.size(); ++id) {
        const LinearParam& row = table[id];
        widenString(title, 128, row.title);
        if (row.units != nullptr) widenString(units, 128, row.units);
        parameters.addParameter(title, row.units != nullptr ? units : nullptr, row.role == ParamRole::bypass ? 1 : 0,
                                row.defaultValue, flagsOf(row.role), static_cast<ParamID>(id), kRootUnitId, nullptr);
    }
}

// For a row with offset -60, scale 60 and one decimal, x = 0.5 gives -60 + 30 = -30, shown as
// "-30.0".
void linearValueText(const LinearParam& row, double x, char16_t (&text)[128]) {
    char ascii[64] = {};
    if (row.role == ParamRole::bypass) {
        std::strcpy(ascii, x >= 0.5 ? "On" : "Off");
    } else {
        formatFixed(row.plain(x), row.decimals, false, ascii, sizeof ascii);
    }
    widenString(text, 128, ascii);
}

bool linearTextValue(const LinearParam& row, const char16_t* text, double& x) {
    // Meters are read-only, so typed text never sets them.
    if (row.role == ParamRole::meter) return false;
    char ascii[kTypedTextUnits + 1];
    if (!narrowTypedText(text, ascii)) return false;
    if (row.role == ParamRole::bypass) {
        static const char* const kOn[] = {"On", "on", "1"};
        static const char* const kOff[] = {"Off", "off", "0"};
        if (isOneOf(ascii, kOn)) {
            x = 1.0;
            return true;
        }
        if (isOneOf(ascii, kOff)) {
            x = 0.0;
            return true;
        }
        return false;
    }
    double value = 0.0;
    if (!parseNumberBeforeSpaces(ascii, value) || !std::isfinite(value)) return false;
    // The typed plain value goes through the inverse map and is then clamped: with offset -60 and
    // scale 60, typing "90" gives 2.5, stored as 1.0.
    x = std::fmin(std::fmax(row.normalized(value), 0.0), 1.0);
    return true;
}

bool tableValueText(std::span<const LinearParam> table, uint32 id, double x, bool clampMeters, char16_t* string) {
    if (id >= table.size() || string == nullptr) return false;
    const LinearParam& row = table[id];
    // Meters keep their value as given unless clampMeters is set; every other role is clamped.
    const bool clamped = row.role != ParamRole::meter || clampMeters;
    char16_t text[128];
    linearValueText(row, clamped ? std::clamp(x, 0.0, 1.0) : x, text);
    // The whole 128-unit field is copied into the host's string.
    std::memcpy(string, text, sizeof text);
    return true;
}

bool tableTextValue(std::span<const LinearParam> table, uint32 id, const char16_t* text, double& x) {
    // The range check comes first, so table[id] is only read for an ID inside the table.
    return id < table.size() && linearTextValue(table[id], text, x);
}

}  // namespace zantrel
