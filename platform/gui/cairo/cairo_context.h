#pragma once
// The drawing context on a cairo surface: an image (pictures, screenshots,
// tests) or a window's back buffer. Lines and shapes are antialiased, text
// goes through the shared TextEngine (Pango on DejaVu Sans).

#include <memory>
#include <string>

#include <cairo.h>

#include "platform/gui/lib/draw_context.h"

namespace VSTGUI {

class TextEngine;

class CairoDrawContext : public CDrawContext {
public:
    // Draws into `surface` (referenced while the context lives).
    explicit CairoDrawContext(cairo_surface_t* surface);
    ~CairoDrawContext() override;

    void drawLine(const LinePair& line) override;
    using CDrawContext::drawLine;
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked) override;
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked) override;
    void drawArc(const CRect& rect, double startAngle, double endAngle, CDrawStyle style = kDrawStroked) override;
    void drawPolygon(const std::vector<CPoint>& points, CDrawStyle style = kDrawStroked) override;
    void drawString(const char* utf8, const CPoint& baseline, bool antialias = true) override;
    using CDrawContext::drawString;
    CCoord getStringWidth(const char* utf8) override;
    CCoord getCapHeight() override;

    cairo_t* getCairo() const { return cr; }

protected:
    void transformChanged() override;
    void clipChanged() override;

private:
    void finish(CDrawStyle style);
    void setSource(const CColor& color);

    cairo_t* cr;
    std::shared_ptr<TextEngine> text;
};

// An ARGB picture with its own context, for offscreen drawing and PNG files.
class CairoImage {
public:
    CairoImage(int width, int height);
    ~CairoImage();
    CairoImage(const CairoImage&) = delete;
    CairoImage& operator=(const CairoImage&) = delete;

    int width() const;
    int height() const;
    cairo_surface_t* surface() const { return image; }
    // Fills the whole picture with one colour.
    void clear(const CColor& color);
    // A new drawing context on the picture.
    std::unique_ptr<CairoDrawContext> createContext() const;
    // The pixel's colour (alpha 255 for opaque pixels); black outside.
    CColor pixel(int x, int y) const;
    bool writePng(const std::string& path) const;

private:
    cairo_surface_t* image;
};

}  // namespace VSTGUI
