#pragma once
// The attributes of one element of a UI description, in file order, with
// readers for the value forms the format uses ("x, y" points, "true"/"false",
// numbers).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/lib/geometry.h"

namespace VSTGUI {

class UIAttributes {
public:
    void setAttribute(const std::string& name, const std::string& value);
    bool hasAttribute(const std::string& name) const { return getAttributeValue(name) != nullptr; }
    // Null when absent.
    const std::string* getAttributeValue(const std::string& name) const;

    // Each is empty when the attribute is absent or not of its form.
    std::optional<CPoint> getPointAttribute(const std::string& name) const;
    std::optional<double> getDoubleAttribute(const std::string& name) const;
    std::optional<int32_t> getIntegerAttribute(const std::string& name) const;
    std::optional<bool> getBooleanAttribute(const std::string& name) const;

    const std::vector<std::pair<std::string, std::string>>& all() const { return list; }

private:
    std::vector<std::pair<std::string, std::string>> list;
};

// A whole number filling `text`; also used for numeric control tags.
std::optional<double> parseNumber(const std::string& text);

}  // namespace VSTGUI
