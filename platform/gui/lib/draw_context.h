#pragma once
// The drawing context views draw into. It keeps the drawing state (colours,
// line width, font, the transform of the view being drawn) and leaves the
// primitives to a back end: cairo for pictures and windows, a recording one
// that lists each call for geometry tests. Coordinates are the caller's view
// coordinates as doubles; the back end applies the current transform.

#include <string>
#include <utility>
#include <vector>

#include "platform/gui/lib/color.h"
#include "platform/gui/lib/font.h"
#include "platform/gui/lib/geometry.h"

namespace VSTGUI {

enum CDrawStyle { kDrawStroked = 0, kDrawFilled, kDrawFilledAndStroked };
enum CHoriTxtAlign { kLeftText = 0, kCenterText, kRightText };

// x' = m11·x + m12·y + dx, y' = m21·x + m22·y + dy; only offsets and scales
// are used by the view tree.
struct CGraphicsTransform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    static CGraphicsTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static CGraphicsTransform scaling(double s) { return {s, 0, 0, s, 0, 0}; }
    // This transform applied after `inner`.
    CGraphicsTransform operator*(const CGraphicsTransform& inner) const {
        return {m11 * inner.m11 + m12 * inner.m21, m11 * inner.m12 + m12 * inner.m22,
                m21 * inner.m11 + m22 * inner.m21, m21 * inner.m12 + m22 * inner.m22,
                m11 * inner.dx + m12 * inner.dy + dx, m21 * inner.dx + m22 * inner.dy + dy};
    }
    CPoint apply(const CPoint& p) const { return {m11 * p.x + m12 * p.y + dx, m21 * p.x + m22 * p.y + dy}; }
    bool operator==(const CGraphicsTransform&) const = default;
};

class CDrawContext {
public:
    using LinePair = std::pair<CPoint, CPoint>;

    CDrawContext();
    virtual ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    // Drawing state. setFont with size 0 keeps the font's size, style -1 its style.
    virtual void setFillColor(const CColor& color);
    virtual void setFrameColor(const CColor& color);
    virtual void setFontColor(const CColor& color);
    virtual void setLineWidth(CCoord width);
    virtual void setFont(const CFontRef font, const CCoord& size = 0, const int32_t& style = -1);
    const CColor& getFillColor() const { return state.fillColor; }
    const CColor& getFrameColor() const { return state.frameColor; }
    const CColor& getFontColor() const { return state.fontColor; }
    CCoord getLineWidth() const { return state.lineWidth; }
    const CFontDesc& getFont() const { return state.font; }

    // Clip rectangle in the current coordinates, intersected with the one in force.
    virtual void setClipRect(const CRect& rect);
    // The clip in device coordinates (after every transform).
    const CRect& getDeviceClip() const { return state.deviceClip; }

    // Saves and restores the whole state: colours, font, clip and transform.
    void saveGlobalState();
    void restoreGlobalState();

    // Applies a transform inside the current one for its lifetime.
    class Transform {
    public:
        Transform(CDrawContext& context, const CGraphicsTransform& t);
        ~Transform();
        Transform(const Transform&) = delete;
        Transform& operator=(const Transform&) = delete;

    private:
        CDrawContext& context;
    };
    const CGraphicsTransform& getCurrentTransform() const { return state.transform; }

    // Primitives.
    virtual void drawLine(const LinePair& line) = 0;
    void drawLine(const CPoint& from, const CPoint& to) { drawLine(LinePair(from, to)); }
    virtual void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked) = 0;
    virtual void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked) = 0;
    // An arc of the ellipse in `rect`, angles in degrees, 0 pointing right,
    // growing clockwise (y grows downwards), drawn from start to end.
    virtual void drawArc(const CRect& rect, double startAngle, double endAngle, CDrawStyle style = kDrawStroked) = 0;
    virtual void drawPolygon(const std::vector<CPoint>& points, CDrawStyle style = kDrawStroked) = 0;
    // Text in UTF-8 from the left end of its baseline.
    virtual void drawString(const char* utf8, const CPoint& baseline, bool antialias = true) = 0;
    // Text aligned in a rectangle and centred vertically on the font's ink.
    void drawString(const char* utf8, const CRect& rect, CHoriTxtAlign align = kCenterText, bool antialias = true);
    virtual CCoord getStringWidth(const char* utf8) = 0;
    // Distance from the baseline to the top of capitals of the current font.
    virtual CCoord getCapHeight() = 0;

protected:
    // Back ends follow state changes through these.
    virtual void transformChanged() {}
    virtual void clipChanged() {}

private:
    struct State {
        CColor fillColor = kWhiteCColor;
        CColor frameColor = kBlackCColor;
        CColor fontColor = kBlackCColor;
        CCoord lineWidth = 1;
        CFontDesc font = *kNormalFont;
        CGraphicsTransform transform;
        CRect deviceClip{-1e9, -1e9, 1e9, 1e9};
    };
    State state;
    std::vector<State> saved;
};

}  // namespace VSTGUI
