#include "plugins/doubler/doubler_display.h"

#include <algorithm>
#include <cmath>

#include "plugins/common/view_params.h"
#include "plugins/doubler/doubler_params.h"

namespace zantrel {

using namespace VSTGUI;

namespace {

constexpr Steinberg::Vst::ParamID kWidthId = 7;
constexpr Steinberg::Vst::ParamID kVoiceAPeakId = kDoublerFirstMeterId + 2;
constexpr Steinberg::Vst::ParamID kVoiceBPeakId = kDoublerFirstMeterId + 3;

// Meter panel: bars 13 high, 24 apart, 7 in from the edges.
constexpr double kBarInset = 7;
constexpr double kBarPitch = 24;
constexpr double kBarHeight = 13;

// Voice display: each trace is 96 segments of a fixed wave shape.
constexpr int kTraceSegments = 96;
constexpr double kTraceInset = 10;
constexpr double kTraceLineWidth = 2.5;
constexpr double kMinOffset = 18;      // of a trace from the centre line, at Width 0
constexpr double kWidthSpread = 0.24;  // of the view's height, added at Width 1
constexpr double kMinSwing = 7;        // a trace's amplitude with its voice silent
constexpr double kMeterSwing = 22;     // added at a full voice meter
constexpr double kVoiceBPhase = 1.8;
constexpr double kMarkerInset = 8;

struct Area {
    double l, t, r, b, w, h;
};

Area areaOf(const CRect& size) {
    return {size.left, size.top, size.right, size.bottom, size.getWidth(), size.getHeight()};
}

void drawMeterPanel(CDrawContext& context, const Area& a, Steinberg::Vst::EditController& controller) {
    for (int k = 0; k < static_cast<int>(kDoublerMeters); ++k) {
        const double y = a.t + kBarInset + kBarPitch * k;
        // A meter a host left at something that is not a number shows no bar.
        const double v = viewValue(controller, kDoublerFirstMeterId + static_cast<Steinberg::Vst::ParamID>(k));
        context.setFillColor(doublerColors::barBackground);
        context.drawRect(CRect(a.l + kBarInset, y, a.r - kBarInset, y + kBarHeight), kDrawFilled);
        context.setFillColor(k < 2 ? doublerColors::mainLevel : doublerColors::voiceLevel);
        context.drawRect(CRect(a.l + kBarInset, y, a.l + kBarInset + (a.w - 2 * kBarInset) * v, y + kBarHeight),
                         kDrawFilled);
    }
}

void drawTrace(CDrawContext& context, const Area& a, double baseline, double amplitude, double phase) {
    auto pointAt = [&](int j) {
        return CPoint(a.l + kTraceInset + (a.w - 2 * kTraceInset) * j / kTraceSegments,
                      baseline + amplitude * std::sin(0.31 * j + phase) * std::sin(0.07 * j + 0.5));
    };
    for (int i = 0; i < kTraceSegments; ++i) context.drawLine(pointAt(i), pointAt(i + 1));
}

void drawVoices(CDrawContext& context, const Area& a, Steinberg::Vst::EditController& controller) {
    const double cx = (a.l + a.r) / 2;
    const double cy = (a.t + a.b) / 2;
    context.setFrameColor(doublerColors::grid);
    for (int k = 1; k <= 5; ++k) {
        const double x = a.l + a.w * k / 6;
        context.drawLine(CPoint(x, a.t), CPoint(x, a.b));
    }
    context.drawLine(CPoint(a.l, cy), CPoint(a.r, cy));

    // Taken as they are, but a value that is not a number reads as 0.
    const double voiceA = viewRawValue(controller, kVoiceAPeakId);
    const double voiceB = viewRawValue(controller, kVoiceBPeakId);
    const double width = viewRawValue(controller, kWidthId);
    const double offset = width * a.h * kWidthSpread + kMinOffset;
    context.setLineWidth(kTraceLineWidth);
    context.setFrameColor(doublerColors::mainLevel);
    drawTrace(context, a, cy - offset, kMinSwing + kMeterSwing * voiceA, 0.0);
    context.setFrameColor(doublerColors::voiceLevel);
    drawTrace(context, a, cy + offset, kMinSwing + kMeterSwing * voiceB, kVoiceBPhase);

    context.setFrameColor(doublerColors::centreMarker);
    context.drawLine(CPoint(cx, a.t + kMarkerInset), CPoint(cx, a.b - kMarkerInset));
}

}  // namespace

DoublerDisplay::DoublerDisplay(const CRect& size, Steinberg::Vst::EditController* controller, bool meters)
    : CView(size), controller(controller), meters(meters) {}

DoublerDisplay::~DoublerDisplay() = default;

void DoublerDisplay::draw(CDrawContext* context) {
    const Area a = areaOf(getViewSize());
    context->setFillColor(doublerColors::background);
    context->drawRect(CRect(a.l, a.t, a.r, a.b), kDrawFilled);
    if (meters) {
        drawMeterPanel(*context, a, *controller);
    } else {
        drawVoices(*context, a, *controller);
    }
}

void DoublerDisplay::onIdle() {
    if (drawingChanged()) invalid();
}

}  // namespace zantrel
