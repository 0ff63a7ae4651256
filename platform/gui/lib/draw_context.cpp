/*
 * Keeps a draw context's settable state (colours, line width, font, transform and device clip) in
 * one struct, with a stack for saving and restoring it. Transform pushes that state and multiplies
 * a new transform onto it for one scope. A restore calls transformChanged and clipChanged only for
 * the parts that differ.
 */
#include "platform/gui/lib/draw_context.h"

#include <algorithm>

namespace VSTGUI {

CDrawContext::CDrawContext() = default;
CDrawContext::~CDrawContext() = default;

void CDrawContext::setFillColor(const CColor& color) { state.fillColor = color; }
void CDrawContext::setFrameColor(const CColor& color) { state.frameColor = color; }
void CDrawContext::setFontColor(const CColor& color) { state.fontColor = color; }
void CDrawContext::setLineWidth(CCoord width) { state.lineWidth = width; }

// A null font is ignored. A size of zero or below and a negative style keep the font's own values.
void CDrawContext::setFont(const CFontRef font, const CCoord& size, const int32_t& style) {
    if (font == nullptr) return;
    state.font = *font;
    if (size > 0) state.font.setSize(size);
    if (style >= 0) state.font.setStyle(style);
}

void CDrawContext::setClipRect(const CRect& rect) {
    const CPoint a = state.transform.apply(rect.getTopLeft());
    const CPoint b = state.transform.apply({rect.right, rect.bottom});
    // The clip is stored in device coordinates. The transformed corners are sorted because a
    // transform can flip an axis.
    state.deviceClip.bound(CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)));
    clipChanged();
}

void CDrawContext::saveGlobalState() { saved.push_back(state); }

void CDrawContext::restoreGlobalState() {
    // A restore with nothing saved does nothing.
    if (saved.empty()) return;
    const bool transformMoved = !(saved.back().transform == state.transform);
    const bool clipMoved = !(saved.back().deviceClip == state.deviceClip);
    state = saved.back();
    saved.pop_back();
    if (transformMoved) transformChanged();
    if (clipMoved) clipChanged();
}

CDrawContext::Transform::Transform(CDrawContext& context, const CGraphicsTransform& t) : context(context) {
    context.saveGlobalState();
    context.state.transform = context.state.transform * t;
    context.transformChanged();
}

CDrawContext::Transform::~Transform() { context.restoreGlobalState(); }

void CDrawContext::drawString(const char* utf8, const CRect& rect, CHoriTxtAlign align, bool antialias) {
    if (utf8 == nullptr) return;
    const CCoord width = getStringWidth(utf8);
    CCoord x = rect.left;
    // For centring, a rect 100 wide at left 10 and text 40 wide give x = 10 + 30 = 40.
    if (align == kCenterText) x = rect.left + (rect.getWidth() - width) / 2;
    if (align == kRightText) x = rect.right - width;
    // The baseline centres the cap height vertically: top 0, height 20 and cap height 8 give a
    // baseline at 14.
    const CCoord baseline = rect.top + (rect.getHeight() + getCapHeight()) / 2;
    drawString(utf8, CPoint(x, baseline), antialias);
}

}  // namespace VSTGUI
