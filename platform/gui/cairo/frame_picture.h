#pragma once
// Offscreen pictures of views, without a display: what tests and tools use to
// look at a view tree or a single view.

#include <memory>
#include <string>

#include "platform/gui/cairo/cairo_context.h"
#include "platform/gui/lib/frame.h"

namespace VSTGUI {

// The frame painted whole at its zoom into a new picture of its window size
// (rounded up), on `background`.
std::unique_ptr<CairoImage> paintFrame(CFrame& frame, const CColor& background = kBlackCColor);
// One view drawn alone into a picture of its size, offset so its top-left
// corner is the picture's; `scale` enlarges it.
std::unique_ptr<CairoImage> paintView(CView& view, double scale = 1.0, const CColor& background = kBlackCColor);

}  // namespace VSTGUI
