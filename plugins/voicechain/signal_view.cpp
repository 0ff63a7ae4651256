/*
 * Draws one of three pictures, chosen by the view's mode, from the controller's values read afresh
 * at every draw. `draw` fills the background and insets a plot area by kInset on each side, and it
 * stops there if that area has no positive width or height. The meter panel then draws one bar per
 * meter parameter. The two graph modes draw a quarter grid, map the stored parameters through
 * voiceControls, and plot either the compressor's static curve or the filter response. `onIdle`
 * invalidates the view when drawingChanged reports a change.
 */
#include "plugins/voicechain/signal_view.h"

#include <algorithm>
#include <cmath>

#include "dsp/voice_chain_parts.h"
#include "dsp/voice_chain_response.h"
#include "plugins/common/graph_plot.h"
#include "plugins/common/view_params.h"
#include "plugins/voicechain/voice_params.h"

namespace zantrel {

using namespace VSTGUI;
namespace colors = signalViewColors;

namespace {

constexpr double kInset = 10;  // the plot area inside the view, on every side
// Segment j of the dynamics curve has an input of -60 + 0.6·j dB, so the 100 segments step 0.6 dB
// and end exactly at 0 dB.
constexpr int kDynamicsSegments = 100;
constexpr int kResponseSegments = 128;
constexpr double kLowestDb = -60;  // both axes of the dynamics graph end at 0 dB
constexpr double kResponseLowHz = 40;
// Frequency is 40·400^u for u in 0..1, so the midpoint u = 0.5 is 40·20 = 800 Hz.
constexpr double kResponseSpan = 400;  // 40 Hz to 16 kHz
// Together with the ceiling this gives a 36 dB vertical span, one grid quarter being 9 dB.
constexpr double kResponseFloorDb = -24;
constexpr double kResponseCeilingDb = 12;
// Bar k runs from kBarTop + 41·k to 18 below that, measured from the plot top; the third bar (k =
// 2) ends 110 below the plot top.
constexpr double kBarTop = 10, kBarPitch = 41, kBarHeight = 18;

// Corners of the inset plot area; w() and h() go to zero or below for a view 20 or less across,
// which draw checks before plotting.
struct PlotArea {
    double x0, y0, x1, y1;
    double w() const { return x1 - x0; }
    double h() const { return y1 - y0; }
};

// The controls as the processor maps them, from what the controller holds;
// a value that is not a number reads as 0.
Controls viewControls(Steinberg::Vst::EditController& controller) {
    // Only IDs 0..9 are read, since VoiceParams holds kVoiceStoredParams values; each ID doubles
    // as the array index, so table order must match ID order.
    VoiceParams values{};
    for (size_t id = 0; id < values.size(); ++id) {
        values[id] = viewValue(controller, static_cast<Steinberg::Vst::ParamID>(id));
    }
    return voiceControls(values);
}

void drawGrid(CDrawContext& context, const PlotArea& a) {
    // k runs 0..4, giving five lines each way: both edges plus three inner lines at the quarters.
    // On the dynamics graph each quarter is 15 dB.
    for (int k = 0; k <= 4; ++k) {
        const double x = a.x0 + a.w() * k / 4;
        context.drawLine(CPoint(x, a.y0), CPoint(x, a.y1));
        const double y = a.y0 + a.h() * k / 4;
        context.drawLine(CPoint(a.x0, y), CPoint(a.x1, y));
    }
}

void drawMeters(CDrawContext& context, const PlotArea& a, Steinberg::Vst::EditController& controller) {
    // Meters are read from IDs kVoiceFirstMeterId upward, one bar per meter in table order.
    for (int k = 0; k < static_cast<int>(kVoiceMeters); ++k) {
        const double y = a.y0 + kBarTop + kBarPitch * k;
        const double v = viewValue(controller, kVoiceFirstMeterId + static_cast<Steinberg::Vst::ParamID>(k));
        const CRect bar(a.x0, y, a.x1, y + kBarHeight);
        context.setFillColor(colors::barBackground);
        context.drawRect(bar, kDrawFilled);
        // The first two bars (input and output peak) take the dynamics colour; the third (gain
        // reduction) takes the response colour.
        context.setFillColor(k < 2 ? colors::dynamicsCurve : colors::responseCurve);
        // The filled width is proportional to the normalised value, so 0.25 fills a quarter of the
        // bar. The outline is stroked last so that it stays over the fill.
        context.drawRect(CRect(a.x0, y, a.x0 + a.w() * v, y + kBarHeight), kDrawFilled);
        context.setFrameColor(colors::barOutline);
        context.setLineWidth(1);
        context.drawRect(bar, kDrawStroked);
    }
}

void drawDynamics(CDrawContext& context, const PlotArea& a, const Controls& c) {
    context.setFrameColor(colors::unityLine);
    // Both axes span -60..0 dB, so the unity line is the bottom-left to top-right diagonal.
    context.drawLine(CPoint(a.x0, a.y1), CPoint(a.x1, a.y0));
    // x = x0 + w·(threshold + 60)/60; a threshold of -20 dB lands two thirds of the way across,
    // and 0 dB lands on the right edge.
    const double thresholdX = a.x0 + a.w() * (c.threshold - kLowestDb) / -kLowestDb;
    context.setFrameColor(colors::thresholdLine);
    context.setLineWidth(1);
    context.drawLine(CPoint(thresholdX, a.y0), CPoint(thresholdX, a.y1));
    context.setFrameColor(colors::dynamicsCurve);
    // The threshold line set the width to 1, so the curve's 2.5 must be set again here.
    context.setLineWidth(2.5);
    auto point = [&](int j) {
        const double inputDb = kLowestDb + 0.6 * j;
        const double outputDb = voice::staticOutputDb(inputDb, c.threshold, c.ratio);
        // y maps -60 dB output to the bottom edge and 0 dB output to the top edge.
        return CPoint(a.x0 + a.w() * j / kDynamicsSegments, a.y1 - a.h() * (outputDb - kLowestDb) / -kLowestDb);
    };
    drawJoinedPoints(context, point(0), kDynamicsSegments, point);
}

// The settings' curve as a singer reads a channel strip's graph: the
// first-order analogue high-pass and a presence shelf rising through 2.6 kHz,
// the same at every rate the host runs.
double responseDb(double hz, double highPassHz, double presenceDb) {
    // The first term is the magnitude of a first-order high-pass: at hz equal to highPassHz it is
    // 20·log10(1/√2) ≈ -3.01 dB. The second term adds presenceDb weighted by hz²/(hz² + split²),
    // so a 6 dB setting gives 3 dB at the split frequency and approaches 6 dB well above it.
    return 20 * std::log10(hz / std::hypot(hz, highPassHz)) +
           presenceDb * hz * hz / (hz * hz + voice::kPresenceSplitHz * voice::kPresenceSplitHz);
}

void drawResponse(CDrawContext& context, const PlotArea& a, const Controls& c) {
    context.setFrameColor(colors::responseCurve);
    constexpr double span = kResponseCeilingDb - kResponseFloorDb;
    auto point = [&](int j) {
        // u steps evenly, so the points are spaced evenly on a logarithmic frequency axis.
        const double u = static_cast<double>(j) / kResponseSegments;
        const double db = responseDb(kResponseLowHz * std::pow(kResponseSpan, u), c.highPass, c.presence);
        // Levels below -24 dB sit on the bottom edge and levels above 12 dB on the top edge; for
        // example 0 dB gives 24 of the 36 dB span, two thirds up.
        const double value = db < kResponseFloorDb ? 0.0 : std::min(db, kResponseCeilingDb) - kResponseFloorDb;
        return CPoint(a.x0 + a.w() * u, a.y1 - a.h() * value / span);
    };
    drawJoinedPoints(context, point(0), kResponseSegments, point);
}

}  // namespace

SignalView::SignalView(const CRect& size, Mode mode, Steinberg::Vst::EditController* controller)
    : CView(size), mode(mode), controller(controller) {}

SignalView::~SignalView() = default;

void SignalView::draw(CDrawContext* context) {
    const CRect& size = getViewSize();
    // Clipping keeps the background, grid and curves inside the view's own rectangle.
    context->setClipRect(size);
    context->setFillColor(colors::background);
    context->drawRect(size, kDrawFilled);
    const PlotArea a{size.left + kInset, size.top + kInset, size.right - kInset, size.bottom - kInset};
    // Written as a negation so that a NaN width or height also stops the draw.
    if (!(a.w() > 0) || !(a.h() > 0)) return;
    context->setLineWidth(1);
    // The grid colour and width 1 are set before branching, because drawGrid sets neither and
    // relies on them.
    context->setFrameColor(colors::grid);
    if (mode == meterPanel) {
        drawMeters(*context, a, *controller);
        return;
    }
    drawGrid(*context, a);
    // drawResponse sets no width, so its curve uses the 2.5 set here.
    context->setLineWidth(2.5);
    // Controls are rebuilt on every draw; nothing is cached between draws.
    const Controls controls = viewControls(*controller);
    if (mode == dynamicsGraph) {
        drawDynamics(*context, a, controls);
    } else {
        drawResponse(*context, a, controls);
    }
}

void SignalView::onIdle() {
    // invalid() marks the whole view for redraw on the next paint.
    if (drawingChanged()) invalid();
}

}  // namespace zantrel
