/*
 * Implements the effect graph view. Each draw takes the view rectangle once, paints the shared
 * grid and then the kind's picture. It tries the curves computed from control values first and
 * falls back to the meter read-outs. Redraws come only from the idle tick, when drawingChanged
 * reports that the picture moved.
 */
#include "plugins/fx/fx_graph.h"

#include "plugins/common/description_editor.h"

namespace zantrel {

using namespace VSTGUI;

FxGraph::FxGraph(const CRect& size, Steinberg::Vst::EditController* controller, FxKind kind)
    : CView(size), controller(controller), kind(kind) {}

FxGraph::~FxGraph() = default;

void FxGraph::draw(CDrawContext* context) {
    const CRect& size = getViewSize();
    // Width and height come from the same rectangle, so every picture scales with the view.
    const FxGraphArea area{size.left, size.top, size.right, size.bottom, size.right - size.left, size.bottom - size.top};
    drawFxGraphFrame(*context, area);
    // A kind handled by neither function is left with the grid alone.
    if (!drawFxGraphCurve(kind, *context, area, *controller)) drawFxGraphReadout(kind, *context, area, *controller);
}

void FxGraph::onIdle() {
    if (drawingChanged()) invalid();
}

CView* fxCreateGraphView(const char* name, Steinberg::Vst::EditController* controller, FxKind kind) {
    if (controller == nullptr || !isViewName(name, "FxGraph")) return nullptr;
    return withIdleCalls(new FxGraph(kCustomViewPlaceholder, controller, kind));
}

void drawFxGraphFrame(CDrawContext& context, const FxGraphArea& a) {
    context.setFillColor(fxGraphColors::background);
    context.drawRect(CRect(a.l, a.t, a.r, a.b), kDrawFilled);
    context.setFrameColor(fxGraphColors::grid);
    context.setLineWidth(1);
    // Seven vertical lines split the width into eighths, inset 12 from the top and bottom; three
    // horizontal lines split the height into quarters, inset 10 from the sides.
    for (int k = 1; k <= 7; ++k) {
        const double x = a.l + a.w * k / 8;
        context.drawLine(CPoint(x, a.t + 12), CPoint(x, a.b - 12));
    }
    for (int k = 1; k <= 3; ++k) {
        const double y = a.t + a.h * k / 4;
        context.drawLine(CPoint(a.l + 10, y), CPoint(a.r - 10, y));
    }
    // The pictures drawn next inherit this colour and line width.
    context.setFrameColor(fxGraphColors::accentOrange);
    context.setLineWidth(2);
}

}  // namespace zantrel
