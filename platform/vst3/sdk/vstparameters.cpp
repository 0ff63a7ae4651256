/*
 * Parameter holds a normalised value kept finite and within 0..1. It converts that value to and
 * from text through toPlain and toNormalized, which subclasses can override. ParameterContainer
 * owns parameters in a vector for index order and maps IDs to the same objects for lookup. The
 * three addParameter forms all end in the one taking ownership, which refuses a taken ID.
 */
#include "platform/vst3/sdk/vstparameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/vst3/sdk/ustring.h"

namespace Steinberg::Vst {

Parameter::Parameter(const ParameterInfo& parameterInfo) : info(parameterInfo) {
    // A non-finite default becomes 0 and any other is clamped (1.5 becomes 1.0), so the starting
    // value is always in range.
    if (!std::isfinite(info.defaultNormalizedValue)) info.defaultNormalizedValue = 0.0;
    info.defaultNormalizedValue = std::clamp(info.defaultNormalizedValue, 0.0, 1.0);
    valueNormalized = info.defaultNormalizedValue;
}

bool Parameter::setNormalized(ParamValue value) {
    if (!std::isfinite(value)) return false;
    value = std::clamp(value, 0.0, 1.0);
    // Compared after clamping: with the value at 1.0, setting 2.0 returns false.
    if (value == valueNormalized) return false;
    valueNormalized = value;
    return true;
}

void Parameter::toString(ParamValue normalized, String128 string) const {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", std::clamp(precision, 0, 16), toPlain(normalized));
    widenString(string, 128, text);
}

bool Parameter::fromString(const TChar* string, ParamValue& normalized) const {
    if (string == nullptr) return false;
    char text[64];
    int32 n = 0;
    for (; string[n] != 0; ++n) {
        // Texts of 64 or more units, or with a unit outside ASCII, are refused before strtod sees
        // them.
        if (n >= static_cast<int32>(sizeof text) - 1 || string[n] > 127) return false;
        text[n] = static_cast<char>(string[n]);
    }
    text[n] = 0;
    char* end = nullptr;
    const double plain = std::strtod(text, &end);
    // strtod must consume the whole text, so "0.5x" stops at x and is refused, as is an empty
    // text.
    if (n == 0 || end != text + n || !std::isfinite(plain)) return false;
    const double value = toNormalized(plain);
    if (!std::isfinite(value)) return false;
    normalized = std::clamp(value, 0.0, 1.0);
    return true;
}

Parameter* ParameterContainer::addParameter(const TChar* title, const TChar* units, int32 stepCount,
                                            ParamValue defaultValueNormalized, int32 flags, ParamID id,
                                            UnitID unitId, const TChar* shortTitle) {
    ParameterInfo info{};
    // When left at its default kNoParamId, the ID makes every such call after the first a
    // duplicate that returns null.
    info.id = id;
    copyString16(info.title, 128, title);
    copyString16(info.shortTitle, 128, shortTitle);
    copyString16(info.units, 128, units);
    info.stepCount = stepCount;
    info.defaultNormalizedValue = defaultValueNormalized;
    info.unitId = unitId;
    info.flags = flags;
    return addParameter(info);
}

Parameter* ParameterContainer::addParameter(const ParameterInfo& info) {
    return addParameter(std::make_unique<Parameter>(info));
}

Parameter* ParameterContainer::addParameter(std::unique_ptr<Parameter> parameter) {
    if (!parameter) return nullptr;
    const ParamID id = parameter->getInfo().id;
    // Hosts key everything by ID, so a second parameter with the same one would shadow the first.
    if (byId.count(id) != 0) return nullptr;
    // The raw pointer is taken before the move, because moving empties parameter.
    Parameter* raw = parameter.get();
    ordered.push_back(std::move(parameter));
    byId[id] = raw;
    return raw;
}

Parameter* ParameterContainer::getParameter(ParamID id) const {
    const auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

Parameter* ParameterContainer::getParameterByIndex(int32 index) const {
    if (index < 0 || index >= getParameterCount()) return nullptr;
    return ordered[static_cast<size_t>(index)].get();
}

void ParameterContainer::removeAll() {
    // The map is emptied first, so it never points at parameters the vector has already destroyed.
    byId.clear();
    ordered.clear();
}

}  // namespace Steinberg::Vst
