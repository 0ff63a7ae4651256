#pragma once
// Font descriptions. Every face is drawn with DejaVu Sans (Debian's
// fonts-dejavu-core), so text looks the same on every machine; a description
// carries the size in view units (pixels at zoom 1) and the style bits.

#include <cstdint>
#include <string>

#include "platform/gui/lib/geometry.h"

namespace VSTGUI {

enum CTxtFace : int32_t {
    kNormalFace = 0,
    kBoldFace = 1 << 1,
    kItalicFace = 1 << 2,
    kUnderlineFace = 1 << 3,
    kStrikethroughFace = 1 << 4,
};

class CFontDesc {
public:
    explicit CFontDesc(std::string name = "DejaVu Sans", CCoord size = 12, int32_t style = kNormalFace)
        : name(std::move(name)), size(size), style(style) {}

    const std::string& getName() const { return name; }
    CCoord getSize() const { return size; }
    int32_t getStyle() const { return style; }
    void setSize(CCoord s) { size = s; }
    void setStyle(int32_t s) { style = s; }
    bool operator==(const CFontDesc&) const = default;

private:
    std::string name;
    CCoord size;
    int32_t style;
};

using CFontRef = CFontDesc*;

// The library's standard fonts (sizes 12, 18, 14, 12, 11, 10, 9).
extern const CFontRef kSystemFont;
extern const CFontRef kNormalFontVeryBig;
extern const CFontRef kNormalFontBig;
extern const CFontRef kNormalFont;
extern const CFontRef kNormalFontSmall;
extern const CFontRef kNormalFontSmaller;
extern const CFontRef kNormalFontVerySmall;

}  // namespace VSTGUI
