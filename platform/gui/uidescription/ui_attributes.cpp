/*
 * Stores one element's attributes as name-value pairs in insertion order and reads them back as
 * typed values. Each typed reader finds the raw text by a linear search and then parses it, with
 * parseNumber as the shared numeric parser. Missing or malformed text gives an empty optional
 * rather than a default.
 */
#include "platform/gui/uidescription/ui_attributes.h"

#include <charconv>
#include <cmath>

namespace VSTGUI {

namespace {

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Text that is empty or all whitespace trims to the empty string.
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<double> parseNumber(const std::string& raw) {
    const std::string text = trimmed(raw);
    double value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // from_chars must consume the whole trimmed text, so " 1.5 " gives 1.5 but "1.5px" fails;
    // "inf" and "nan" parse but are rejected as not finite.
    if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

void UIAttributes::setAttribute(const std::string& name, const std::string& value) {
    // A repeated name overwrites the value in place and keeps its first position.
    for (auto& entry : list) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    list.emplace_back(name, value);
}

const std::string* UIAttributes::getAttributeValue(const std::string& name) const {
    for (const auto& entry : list) {
        if (entry.first == name) return &entry.second;
    }
    return nullptr;
}

std::optional<CPoint> UIAttributes::getPointAttribute(const std::string& name) const {
    const std::string* value = getAttributeValue(name);
    if (value == nullptr) return std::nullopt;
    const size_t comma = value->find(',');
    if (comma == std::string::npos) return std::nullopt;
    // parseNumber trims each side, so "10, 20" gives (10, 20); a second comma leaves the y text
    // unparseable.
    const auto x = parseNumber(value->substr(0, comma));
    const auto y = parseNumber(value->substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return CPoint(*x, *y);
}

std::optional<double> UIAttributes::getDoubleAttribute(const std::string& name) const {
    const std::string* value = getAttributeValue(name);
    return value != nullptr ? parseNumber(*value) : std::nullopt;
}

std::optional<int32_t> UIAttributes::getIntegerAttribute(const std::string& name) const {
    const auto value = getDoubleAttribute(name);
    // Only whole values within ±2147483647 pass; "3.0" gives 3, while "2.5" and "3e10" give
    // nothing.
    if (!value || *value != std::floor(*value) || std::fabs(*value) > 2147483647.0) return std::nullopt;
    return static_cast<int32_t>(*value);
}

std::optional<bool> UIAttributes::getBooleanAttribute(const std::string& name) const {
    const std::string* value = getAttributeValue(name);
    if (value == nullptr) return std::nullopt;
    // Only the exact lowercase words count, so "True" or "1" gives nothing.
    if (*value == "true") return true;
    if (*value == "false") return false;
    return std::nullopt;
}

}  // namespace VSTGUI
