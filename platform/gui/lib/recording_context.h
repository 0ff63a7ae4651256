#pragma once
// A drawing context that draws nothing and lists every call with its exact
// arguments, for tests of geometry: each entry names the call, its numbers as
// the caller passed them (before any transform) and its text. The transform
// in force is kept beside each call, so whole view trees can be checked in
// frame coordinates too.

#include <string>
#include <vector>

#include "platform/gui/lib/draw_context.h"

namespace VSTGUI {

struct DrawCall {
    std::string name;            // "drawLine", "setFillColor", ...
    std::vector<double> values;  // coordinates, colour channels, widths, in call order
    std::string text;            // drawString's text, setFont's name, a drawing style
    CGraphicsTransform transform;

    // "name v1 v2 ... [text]" with every number printed to full precision.
    std::string toString() const;
};

class RecordingDrawContext : public CDrawContext {
public:
    void setFillColor(const CColor& color) override;
    void setFrameColor(const CColor& color) override;
    void setFontColor(const CColor& color) override;
    void setLineWidth(CCoord width) override;
    void setFont(const CFontRef font, const CCoord& size = 0, const int32_t& style = -1) override;

    void drawLine(const LinePair& line) override;
    using CDrawContext::drawLine;
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked) override;
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked) override;
    void drawArc(const CRect& rect, double startAngle, double endAngle, CDrawStyle style = kDrawStroked) override;
    void drawPolygon(const std::vector<CPoint>& points, CDrawStyle style = kDrawStroked) override;
    void drawString(const char* utf8, const CPoint& baseline, bool antialias = true) override;
    using CDrawContext::drawString;
    // A fixed metric, so layouts are the same everywhere: 0.6 of the font
    // size per character, capitals 0.73 of the size high.
    CCoord getStringWidth(const char* utf8) override;
    CCoord getCapHeight() override;

    const std::vector<DrawCall>& calls() const { return list; }
    // Only the calls whose name is one of `names`.
    std::vector<DrawCall> callsNamed(std::initializer_list<const char*> names) const;
    void clear() { list.clear(); }

protected:
    // Where every call goes: onto the list.
    virtual void record(const char* name, std::vector<double> values, std::string text = {});

private:
    std::vector<DrawCall> list;
};

}  // namespace VSTGUI
