#pragma once
// Test helpers for views on our GUI layer: draw a view (or a whole frame) to
// the recording context and read its calls as text rows, or to a PNG picture
// in the build's screenshot folder for a look by eye and pixel probes.

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/cairo/frame_picture.h"
#include "platform/gui/lib/frame.h"
#include "platform/gui/lib/recording_context.h"

namespace zantrel::test {

// The view's draw() into a fresh recording context.
std::vector<VSTGUI::DrawCall> recordView(VSTGUI::CView& view);
// The same calls as "name v1 v2 ... text" rows.
std::vector<std::string> recordViewRows(VSTGUI::CView& view);
// One such row written out by a test.
std::string drawRow(const char* name, std::vector<double> values, const std::string& text = {});
// Empty when the calls are the same, names, texts and count exactly and each
// number within `tolerance`; else the first difference, both rows shown.
std::string firstCallDifference(const std::vector<VSTGUI::DrawCall>& actual,
                                const std::vector<VSTGUI::DrawCall>& expected, double tolerance = 1e-9);

// Where pictures go: the folder named at build time, created on demand.
std::string screenshotPath(const std::string& fileName);
// Paints and writes the picture; the picture stays for probes.
std::unique_ptr<VSTGUI::CairoImage> writeViewPng(VSTGUI::CView& view, const std::string& fileName, double scale = 1.0);
std::unique_ptr<VSTGUI::CairoImage> writeFramePng(VSTGUI::CFrame& frame, const std::string& fileName);

// The fraction of pixels in `area` (picture pixels) that differ from `colour`.
double shareNotColored(const VSTGUI::CairoImage& image, const VSTGUI::CRect& area, const VSTGUI::CColor& colour);

}  // namespace zantrel::test
