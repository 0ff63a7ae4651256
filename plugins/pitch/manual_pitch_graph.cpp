/*
 * Shows the manual lane as a piano roll and turns mouse strokes into slot parameter edits. Each
 * draw reads every slot value and the playhead meter from the controller and maps notes to heights
 * and slots to columns through Grid. A left press starts a stroke that onMouseMoved continues. A
 * right press paints only once, because dragging stays false. paint fills every slot from lastSlot
 * to the current one; mouse up and cancel clear both fields, so the next stroke starts on its own.
 */
#include "plugins/pitch/manual_pitch_graph.h"

#include <algorithm>
#include <cstdio>

#include "dsp/sample_guard.h"
#include "plugins/common/view_params.h"
#include "plugins/pitch/manual_lane.h"
#include "plugins/pitch/pitch_params.h"

namespace zantrel {

using namespace VSTGUI;

namespace {

namespace colors {
constexpr CColor background{16, 20, 22, 255};
constexpr CColor octaveLine{48, 68, 69, 255};
constexpr CColor octaveLabel{168, 184, 182, 255};
constexpr CColor slotLine{32, 47, 49, 255};
constexpr CColor noteBar{244, 107, 53, 255};
constexpr CColor playhead{98, 219, 201, 255};
}  // namespace colors

// Note 96 maps to the grid's top edge (y) and 36 to its bottom edge (y + h). The octave lines and
// the painted notes share this 60-note span.
constexpr int kTopNote = 96;     // C7, the grid's top edge
constexpr int kBottomNote = 36;  // C2, its bottom edge
constexpr double kNoteSpan = kTopNote - kBottomNote;

// The grid inside the view: a 42-point margin for the octave labels on the
// left, 10 on the right, 8 above and below.
struct Grid {
    double x, y, w, h;

    explicit Grid(const CRect& size)
        : x(size.left + 42), y(size.top + 8), w(size.getWidth() - 52), h(size.getHeight() - 16) {}
    // Example: note 66 gives y + h * 30 / 60, the grid's vertical middle. Each slot column is w /
    // 32 wide.
    double yOfNote(double note) const { return y + h * (kTopNote - note) / kNoteSpan; }
    double xOfSlot(int slot) const { return x + slot * w / ManualLane::kSlots; }
};

}  // namespace

ManualPitchGraph::ManualPitchGraph(const CRect& size, Steinberg::Vst::EditController* controller)
    : CView(size), controller(controller) {}

ManualPitchGraph::~ManualPitchGraph() = default;

// The octave and slot lines take the line width the context has.
void ManualPitchGraph::draw(CDrawContext* context) {
    const CRect& size = getViewSize();
    const Grid grid(size);
    context->setFillColor(colors::background);
    context->drawRect(size, kDrawFilled);
    context->setFont(kNormalFontSmall);

    context->setFrameColor(colors::octaveLine);
    context->setFontColor(colors::octaveLabel);
    for (int octave = 2; octave <= 7; ++octave) {
        // Octave n's C is MIDI note 12 * (n + 1), so C2 is 36 on the bottom edge and C7 is 96 on
        // the top edge.
        const double y = grid.yOfNote(12 * (octave + 1));
        context->drawLine(CPoint(grid.x, y), CPoint(grid.x + grid.w, y));
        char label[16];
        std::snprintf(label, sizeof label, "C%d", octave);
        // The label's baseline sits 4 points below its line but never lower than 4 points above
        // the view's bottom, which keeps the C2 label visible.
        context->drawString(label, CPoint(size.left + 7, std::min(size.bottom - 4, y + 4)));
    }

    context->setFrameColor(colors::slotLine);
    context->setFillColor(colors::noteBar);
    const double slotWidth = grid.w / ManualLane::kSlots;
    for (int k = 0; k < ManualLane::kSlots; ++k) {
        const double x = grid.xOfSlot(k);
        context->drawLine(CPoint(x, grid.y), CPoint(x, grid.y + grid.h));
        // Slot k reads parameter 30 + k; a value up to 0.001 gives -1.
        const int note = manualSlotNote(viewValue(*controller, kPitchFirstManualSlot + static_cast<uint32_t>(k)));
        if (note < 0) continue;  // "Auto"
        const double y = grid.yOfNote(note);
        // A 6-point bar centred on the note's line, inset 1 point from its slot line and 2 points
        // from the next one.
        context->drawRect(CRect(x + 1, y - 3, x + slotWidth - 2, y + 3), kDrawFilled);
    }

    // The playhead meter runs 0..1 across the grid. The block writes (slot + 0.5) / 32, so the
    // line stands mid-column, for example at 0.5 / 32 for slot 0.
    const double p = viewValue(*controller, kPitchManualPlayhead);
    context->setLineWidth(2);
    context->setFrameColor(colors::playhead);
    context->drawLine(CPoint(grid.x + p * grid.w, grid.y), CPoint(grid.x + p * grid.w, grid.y + grid.h));
}

CMouseEventResult ManualPitchGraph::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton() && !buttons.isRightButton()) return kMouseEventNotHandled;
    // Only a left press starts a stroke; a right press clears just the slot under the pointer.
    dragging = buttons.isLeftButton();
    lastSlot = -1;
    paint(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult ManualPitchGraph::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!dragging || !buttons.isLeftButton()) return kMouseEventNotHandled;
    paint(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult ManualPitchGraph::onMouseUp(CPoint&, const CButtonState&) {
    dragging = false;
    lastSlot = -1;
    return kMouseEventHandled;
}

CMouseEventResult ManualPitchGraph::onMouseCancel() {
    dragging = false;
    lastSlot = -1;
    return kMouseEventHandled;
}

void ManualPitchGraph::onIdle() {
    if (drawingChanged()) invalid();
}

void ManualPitchGraph::paint(CPoint where, const CButtonState& buttons) {
    const Grid grid(getViewSize());
    // A view too low for a grid has no notes to hit (and no height to divide by).
    if (!(grid.h > 0)) return;
    // The right edge is excluded so that a point there cannot map to slot 32. Off-grid points
    // write nothing and keep lastSlot, so re-entering the grid fills the gap from the slot painted
    // before leaving.
    const bool onGrid = where.x >= grid.x && where.x < grid.x + grid.w && where.y >= grid.y && where.y <= grid.y + grid.h;
    if (!onGrid) return;
    // Example: with w = 320, a point 95 points into the grid gives 95 * 32 / 320 = 9.5, which
    // truncates to slot 9.
    const int slot = std::clamp(static_cast<int>((where.x - grid.x) * ManualLane::kSlots / grid.w), 0,
                                ManualLane::kSlots - 1);
    double value = 0.0;  // "Auto"
    if (!buttons.isRightButton()) {
        // The grid's top gives note 96, its bottom 36 and its middle 66.
        const long note = std::clamp<long>(roundHalfAway(kTopNote - kNoteSpan * (where.y - grid.y) / grid.h),
                                           kBottomNote, kTopNote);
        value = manualSlotValue(static_cast<int>(note));  // the processor plays exactly this note
    }
    // Every left-button paint switches Manual pitch on, even when it only repeats a note that is
    // already set.
    if (buttons.isLeftButton()) viewEdit(*controller, kPitchManualPitch, 1.0);
    // A fast stroke skips slots between two moves; they take the note too.
    const int from = lastSlot < 0 ? slot : std::min<int>(lastSlot, slot);
    const int to = lastSlot < 0 ? slot : std::max<int>(lastSlot, slot);
    // Example: lastSlot 7 and current slot 3 writes slots 3..7; a stroke in either direction fills
    // the same range.
    for (int s = from; s <= to; ++s) viewEdit(*controller, kPitchFirstManualSlot + static_cast<uint32_t>(s), value);
    lastSlot = slot;
    invalid();
}

}  // namespace zantrel
