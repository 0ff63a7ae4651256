#pragma once
// Curves of the graph views: a run of straight segments through computed
// points, each point computed once, in order.

#include "platform/gui/lib/draw_context.h"

namespace zantrel {

// Filter pictures are computed at this rate whatever rate the host runs, so
// a picture depends on the controls alone.
inline constexpr double kGraphSampleRate = 44100.0;

// Joins `start` to pointOf(1), pointOf(1) to pointOf(2), ... up to
// pointOf(count): `count` lines, drawn in that order.
template <typename PointOf>
void drawJoinedPoints(VSTGUI::CDrawContext& context, VSTGUI::CPoint start, int count, PointOf&& pointOf) {
    VSTGUI::CPoint previous = start;
    for (int k = 1; k <= count; ++k) {
        const VSTGUI::CPoint point = pointOf(k);
        context.drawLine(previous, point);
        previous = point;
    }
}

}  // namespace zantrel
