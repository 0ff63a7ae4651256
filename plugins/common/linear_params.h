#pragma once
// Parameter tables whose rows are all linear: a row maps a normalised value x
// to the plain value offset + scale * x, shows it with a fixed number of
// decimals and reads a typed number back through the inverse. Bypass rows
// show "On" and "Off"; meter rows are read-only and take no typed text.

#include <array>
#include <cstddef>
#include <span>

#include "platform/vst3/sdk/vstparameters.h"

namespace zantrel {

enum class ParamRole { control, bypass, meter };

struct LinearParam {
    const char* title;
    const char* units;    // null: none
    double defaultValue;  // normalised
    double offset;
    double scale;
    int decimals;  // of the value text
    ParamRole role = ParamRole::control;

    // A row without offset is scale * x alone, so -0.0 keeps its sign.
    constexpr double plain(double x) const { return offset == 0.0 ? scale * x : offset + scale * x; }
    constexpr double normalized(double plainValue) const { return (plainValue - offset) / scale; }
};

// The normalised defaults of the table's first N rows, in ID order.
template <size_t N>
constexpr std::array<double, N> linearDefaults(std::span<const LinearParam> table) {
    std::array<double, N> values{};
    for (size_t id = 0; id < N; ++id) values[id] = table[id].defaultValue;
    return values;
}

// Registers every row in order, the row index as its ID, in the root unit and
// without a short title: controls automatable and continuous, bypass an
// automatable On/Off toggle marked as the bypass, meters read-only.
void registerLinearParams(Steinberg::Vst::ParameterContainer& parameters, std::span<const LinearParam> table);

// The text for x as given (callers decide what they clamp): "On" when
// x >= 0.5 and "Off" otherwise for bypass, else the plain value.
void linearValueText(const LinearParam& row, double x, char16_t (&text)[128]);

// The normalised value, clamped to 0..1, of a typed text. False (x untouched)
// for a meter, text that is not short ASCII, a bypass text other than "On",
// "on", "1", "Off", "off" or "0" exactly, or anything but one finite number
// followed only by spaces.
bool linearTextValue(const LinearParam& row, const char16_t* text, double& x);

// getParamStringByValue over a table: false for an ID past the table or a
// null string. x is clamped to 0..1, meters too when `clampMeters` is set,
// and its text written into the host's 128-unit field.
bool tableValueText(std::span<const LinearParam> table, Steinberg::uint32 id, double x, bool clampMeters,
                    char16_t* string);

// getParamValueByString over a table: false for an ID past the table,
// otherwise what linearTextValue gives.
bool tableTextValue(std::span<const LinearParam> table, Steinberg::uint32 id, const char16_t* text, double& x);

}  // namespace zantrel
