/*
 * Implements CDrawContext on cairo. Each primitive builds a cairo path in view coordinates, and
 * finish fills or strokes it with the state's colours and line width. Transform and clip changes
 * from the base class are pushed into the cairo_t as they happen, with the clip in device space.
 * Text is laid out by Pango through the shared TextEngine, and each call makes and frees its own
 * context and layout. CairoImage owns an ARGB32 surface that these contexts draw into; it also
 * reads pixels back and saves PNG files.
 */
#include "platform/gui/cairo/cairo_context.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <cstring>

#include "platform/gui/cairo/text_engine.h"

namespace VSTGUI {

namespace {
// Turns the degrees that drawArc takes into cairo's radians: 90 gives π/2.
constexpr double kDegrees = 3.141592653589793 / 180.0;
}

CairoDrawContext::CairoDrawContext(cairo_surface_t* surface) : cr(cairo_create(surface)), text(TextEngine::acquire()) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
}

CairoDrawContext::~CairoDrawContext() { cairo_destroy(cr); }

void CairoDrawContext::transformChanged() {
    const CGraphicsTransform& t = getCurrentTransform();
    cairo_matrix_t m;
    // The arguments follow cairo's order xx, yx, xy, yy, x0, y0, so m21 goes into yx and m12 into
    // xy; the whole cairo matrix is replaced each time.
    cairo_matrix_init(&m, t.m11, t.m21, t.m12, t.m22, t.dx, t.dy);
    cairo_set_matrix(cr, &m);
}

// The clip lives in the drawing state, which saves and restores it along with
// the transform, so cairo's clip is set anew from it at every change (a
// cairo_save/restore around it would throw it away at once). It is set in
// device coordinates, then the view's transform goes back.
void CairoDrawContext::clipChanged() {
    cairo_reset_clip(cr);
    // cairo's fixed-point coordinates end near 8 million: the open clip is wider.
    constexpr double kReach = 1 << 20;
    CRect clip = getDeviceClip();
    // A clip that covers the whole reach leaves cairo unclipped after the reset.
    if (clip.left <= -kReach && clip.top <= -kReach && clip.right >= kReach && clip.bottom >= kReach) return;
    // Any other clip is bounded to ±2^20 (1,048,576), so a side reaching past that still fits
    // cairo's range.
    clip.bound(CRect(-kReach, -kReach, kReach, kReach));
    cairo_matrix_t transform;
    cairo_get_matrix(cr, &transform);
    cairo_identity_matrix(cr);
    // Drops any pending path so that only the rectangle becomes the clip; a partly built shape
    // path is lost.
    cairo_new_path(cr);
    cairo_rectangle(cr, clip.left, clip.top, clip.getWidth(), clip.getHeight());
    cairo_clip(cr);
    cairo_set_matrix(cr, &transform);
}

void CairoDrawContext::setSource(const CColor& c) {
    // Components from 0 to 255 are scaled to cairo's 0 to 1 range: alpha 128 gives about 0.502.
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

void CairoDrawContext::finish(CDrawStyle style) {
    // kDrawFilled fills and returns. Filled-and-stroked fills while keeping the path, then strokes
    // it. Every other style only strokes.
    if (style == kDrawFilled || style == kDrawFilledAndStroked) {
        setSource(getFillColor());
        if (style == kDrawFilledAndStroked) {
            cairo_fill_preserve(cr);
        } else {
            cairo_fill(cr);
            return;
        }
    }
    setSource(getFrameColor());
    cairo_set_line_width(cr, getLineWidth());
    cairo_stroke(cr);
}

void CairoDrawContext::drawLine(const LinePair& line) {
    cairo_move_to(cr, line.first.x, line.first.y);
    cairo_line_to(cr, line.second.x, line.second.y);
    finish(kDrawStroked);
}

void CairoDrawContext::drawRect(const CRect& rect, CDrawStyle style) {
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    finish(style);
}

void CairoDrawContext::drawEllipse(const CRect& rect, CDrawStyle style) { drawArc(rect, 0, 360, style); }

void CairoDrawContext::drawArc(const CRect& rect, double startAngle, double endAngle, CDrawStyle style) {
    // The negated comparisons also reject NaN sizes, not just zero or negative ones.
    if (!(rect.getWidth() > 0) || !(rect.getHeight() > 0)) return;
    cairo_save(cr);
    const CPoint c = rect.getCenter();
    cairo_translate(cr, c.x, c.y);
    // Scaling by the half sizes turns the unit circle into the rect's ellipse. The restore removes
    // the scale before finish, so the stroke width is not stretched.
    cairo_scale(cr, rect.getWidth() / 2, rect.getHeight() / 2);
    // Starts a new sub-path so that cairo_arc does not draw a line from an earlier current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, startAngle * kDegrees, endAngle * kDegrees);
    cairo_restore(cr);
    finish(style);
}

void CairoDrawContext::drawPolygon(const std::vector<CPoint>& points, CDrawStyle style) {
    if (points.empty()) return;
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    // Filled styles close the path; a stroked polygon stays open, so its last point is not joined
    // to the first.
    if (style != kDrawStroked) cairo_close_path(cr);
    finish(style);
}

void CairoDrawContext::drawString(const char* utf8, const CPoint& baseline, bool antialias) {
    if (utf8 == nullptr || *utf8 == '\0') return;
    PangoContext* context = text->createContext(cr);
    // Antialiasing is turned off on a copy of this call's own context options, not on anything
    // shared.
    if (!antialias) {
        cairo_font_options_t* options = cairo_font_options_copy(pango_cairo_context_get_font_options(context));
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
    }
    PangoLayout* layout = TextEngine::createLayout(context, getFont(), utf8);
    // Pango draws from the layout's top, so the top goes one baseline distance above the requested
    // baseline.
    const double ascent = pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE);
    setSource(getFontColor());
    cairo_move_to(cr, baseline.x, baseline.y - ascent);
    pango_cairo_show_layout(cr, layout);
    // Drops the current point left after showing the layout, so it does not carry into the next
    // path.
    cairo_new_path(cr);
    g_object_unref(layout);
    g_object_unref(context);
}

CCoord CairoDrawContext::getStringWidth(const char* utf8) {
    if (utf8 == nullptr || *utf8 == '\0') return 0;
    PangoContext* context = text->createContext(cr);
    PangoLayout* layout = TextEngine::createLayout(context, getFont(), utf8);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    g_object_unref(context);
    // Pango units divided by PANGO_SCALE (1024): a logical width of 10240 gives 10.
    return logical.width / static_cast<double>(PANGO_SCALE);
}

CCoord CairoDrawContext::getCapHeight() {
    PangoContext* context = text->createContext(cr);
    PangoLayout* layout = TextEngine::createLayout(context, getFont(), "H");
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    const double baseline = pango_layout_get_baseline(layout);
    g_object_unref(layout);
    g_object_unref(context);
    // Distance from the top of the H's ink to the baseline: a baseline of 12288 and ink.y of 3072
    // give a cap height of 9.
    return (baseline - ink.y) / static_cast<double>(PANGO_SCALE);
}

CairoImage::CairoImage(int width, int height)
    : image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width > 0 ? width : 1, height > 0 ? height : 1)) {}

CairoImage::~CairoImage() { cairo_surface_destroy(image); }

int CairoImage::width() const { return cairo_image_surface_get_width(image); }
int CairoImage::height() const { return cairo_image_surface_get_height(image); }

void CairoImage::clear(const CColor& color) {
    cairo_t* cr = cairo_create(image);
    // SOURCE replaces pixels instead of blending, so a transparent colour clears the picture.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
}

std::unique_ptr<CairoDrawContext> CairoImage::createContext() const { return std::make_unique<CairoDrawContext>(image); }

CColor CairoImage::pixel(int x, int y) const {
    // Coordinates outside the picture give black instead of a read outside the data.
    if (x < 0 || y < 0 || x >= width() || y >= height()) return kBlackCColor;
    // Flushing makes drawing that cairo still holds visible in the raw data.
    cairo_surface_flush(image);
    const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    uint32_t argb = 0;
    std::memcpy(&argb, row + 4 * x, 4);
    const auto a = static_cast<uint8_t>(argb >> 24);
    // The data is premultiplied: alpha 0x80 and a stored red of 0x40 give 64 * 255 / 128 = 127,
    // and fully transparent pixels read back as 0.
    auto unpremultiply = [a](uint32_t v) { return static_cast<uint8_t>(a == 0 ? 0 : (v & 0xFF) * 255 / a); };
    return {unpremultiply(argb >> 16), unpremultiply(argb >> 8), unpremultiply(argb), a};
}

bool CairoImage::writePng(const std::string& path) const {
    cairo_surface_flush(image);
    // True only when cairo reports CAIRO_STATUS_SUCCESS.
    return cairo_surface_write_to_png(image, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace VSTGUI
