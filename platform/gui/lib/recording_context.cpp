/*
 * Each override turns its arguments into a named DrawCall with a flat list of numbers and an
 * optional text, and sends it to the virtual record. Setters update the base state first, so what
 * is recorded is the state actually in force. Subclasses can override record to consume calls in
 * another way, as the signature context does by hashing them. Text metrics are fixed per font
 * size, so layouts do not depend on real fonts.
 */
#include "platform/gui/lib/recording_context.h"

#include <cstdio>
#include <cstring>

namespace VSTGUI {

namespace {

// kDrawStroked and any value outside the enum both print as "stroked".
const char* styleName(CDrawStyle style) {
    switch (style) {
        case kDrawFilled: return "filled";
        case kDrawFilledAndStroked: return "filledAndStroked";
        default: return "stroked";
    }
}

// Channels are recorded in red, green, blue, alpha order.
std::vector<double> channels(const CColor& c) { return {double(c.red), double(c.green), double(c.blue), double(c.alpha)}; }

}  // namespace

std::string DrawCall::toString() const {
    std::string out = name;
    char number[32];
    for (double v : values) {
        // %.17g prints enough digits for a double to read back exactly.
        std::snprintf(number, sizeof number, " %.17g", v);
        out += number;
    }
    // The text is appended only when there is one, so calls without text end with their last
    // number.
    if (!text.empty()) out += " " + text;
    return out;
}

void RecordingDrawContext::record(const char* name, std::vector<double> values, std::string text) {
    // The transform in force is stored with the call, so test code can map recorded view
    // coordinates to frame coordinates.
    list.push_back({name, std::move(values), std::move(text), getCurrentTransform()});
}

void RecordingDrawContext::setFillColor(const CColor& color) {
    CDrawContext::setFillColor(color);
    record("setFillColor", channels(color));
}

void RecordingDrawContext::setFrameColor(const CColor& color) {
    CDrawContext::setFrameColor(color);
    record("setFrameColor", channels(color));
}

void RecordingDrawContext::setFontColor(const CColor& color) {
    CDrawContext::setFontColor(color);
    record("setFontColor", channels(color));
}

void RecordingDrawContext::setLineWidth(CCoord width) {
    CDrawContext::setLineWidth(width);
    record("setLineWidth", {width});
}

void RecordingDrawContext::setFont(const CFontRef font, const CCoord& size, const int32_t& style) {
    CDrawContext::setFont(font, size, style);
    // Recorded after the base call, so a size of 0 or a style of -1 shows as the kept size and
    // style, not as the passed value.
    record("setFont", {getFont().getSize(), double(getFont().getStyle())}, getFont().getName());
}

void RecordingDrawContext::drawLine(const LinePair& line) {
    record("drawLine", {line.first.x, line.first.y, line.second.x, line.second.y});
}

void RecordingDrawContext::drawRect(const CRect& rect, CDrawStyle style) {
    record("drawRect", {rect.left, rect.top, rect.right, rect.bottom}, styleName(style));
}

void RecordingDrawContext::drawEllipse(const CRect& rect, CDrawStyle style) {
    record("drawEllipse", {rect.left, rect.top, rect.right, rect.bottom}, styleName(style));
}

void RecordingDrawContext::drawArc(const CRect& rect, double startAngle, double endAngle, CDrawStyle style) {
    record("drawArc", {rect.left, rect.top, rect.right, rect.bottom, startAngle, endAngle}, styleName(style));
}

void RecordingDrawContext::drawPolygon(const std::vector<CPoint>& points, CDrawStyle style) {
    // Points are flattened as x1, y1, x2, y2, and so on, with an empty polygon recording no
    // numbers.
    std::vector<double> values;
    for (const CPoint& p : points) {
        values.push_back(p.x);
        values.push_back(p.y);
    }
    record("drawPolygon", std::move(values), styleName(style));
}

void RecordingDrawContext::drawString(const char* utf8, const CPoint& baseline, bool) {
    // The antialias flag is not recorded; a null string is recorded as empty text.
    record("drawString", {baseline.x, baseline.y}, utf8 != nullptr ? utf8 : "");
}

CCoord RecordingDrawContext::getStringWidth(const char* utf8) {
    // strlen counts bytes, so each byte of a multibyte UTF-8 character adds width; "abc" at size
    // 10 is 0.6 × 10 × 3 = 18.
    return utf8 == nullptr ? 0 : 0.6 * getFont().getSize() * static_cast<double>(std::strlen(utf8));
}

CCoord RecordingDrawContext::getCapHeight() { return 0.73 * getFont().getSize(); }

std::vector<DrawCall> RecordingDrawContext::callsNamed(std::initializer_list<const char*> names) const {
    std::vector<DrawCall> out;
    for (const DrawCall& call : list) {
        for (const char* n : names) {
            // Results keep the recording order, and each name is compared as a string, not as a
            // pointer.
            if (call.name == n) out.push_back(call);
        }
    }
    return out;
}

}  // namespace VSTGUI
