/*
 * Helpers that draw views two ways: into a recording context, read back as calls or text rows, or
 * into a Cairo image written as a PNG and probed by pixel. firstCallDifference compares two call
 * lists by name, text and numbers within a tolerance. shareNotColored measures how much of an area
 * differs from a colour.
 */
#include "tests/platform/gui_support/view_pictures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace zantrel::test {

using namespace VSTGUI;

std::vector<DrawCall> recordView(CView& view) {
    RecordingDrawContext context;
    // draw() is called directly, not through a frame, so no frame offset or zoom comes before the
    // view's own calls.
    view.draw(&context);
    return context.calls();
}

std::vector<std::string> recordViewRows(CView& view) {
    std::vector<std::string> rows;
    for (const DrawCall& call : recordView(view)) rows.push_back(call.toString());
    return rows;
}

std::string drawRow(const char* name, std::vector<double> values, const std::string& text) {
    return DrawCall{name, std::move(values), text, {}}.toString();
}

std::string firstCallDifference(const std::vector<DrawCall>& actual, const std::vector<DrawCall>& expected,
                                double tolerance) {
    // Runs to the longer list's length, so an extra or missing call shows as "(nothing)". With 3
    // calls drawn against 2 expected, call 2 is reported against "(nothing)".
    for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        const std::string got = i < actual.size() ? actual[i].toString() : "(nothing)";
        const std::string want = i < expected.size() ? expected[i].toString() : "(nothing)";
        // Only names, texts and values are compared, never the transform; the rows built above are
        // used only in the message.
        bool same = i < actual.size() && i < expected.size() && actual[i].name == expected[i].name &&
                    actual[i].text == expected[i].text && actual[i].values.size() == expected[i].values.size();
        for (size_t k = 0; same && k < actual[i].values.size(); ++k) {
            same = std::abs(actual[i].values[k] - expected[i].values[k]) <= tolerance;
        }
        if (!same) return "call " + std::to_string(i) + ": drew \"" + got + "\", expected \"" + want + "\"";
    }
    return {};
}

std::string screenshotPath(const std::string& fileName) {
    // The folder is named by a build-time macro and created on every call, so the first picture of
    // a run needs no setup.
    std::filesystem::create_directories(ZANTREL_SCREENSHOT_DIR);
    return std::string(ZANTREL_SCREENSHOT_DIR) + "/" + fileName;
}

std::unique_ptr<CairoImage> writeViewPng(CView& view, const std::string& fileName, double scale) {
    auto image = paintView(view, scale);
    image->writePng(screenshotPath(fileName));
    return image;
}

std::unique_ptr<CairoImage> writeFramePng(CFrame& frame, const std::string& fileName) {
    auto image = paintFrame(frame);
    image->writePng(screenshotPath(fileName));
    return image;
}

double shareNotColored(const CairoImage& image, const CRect& area, const CColor& colour) {
    long total = 0;
    long other = 0;
    // Edges are cut to whole numbers and the right and bottom are left out: an area from 0.5 to
    // 3.5 probes x = 0, 1 and 2.
    for (int y = static_cast<int>(area.top); y < static_cast<int>(area.bottom); ++y) {
        for (int x = static_cast<int>(area.left); x < static_cast<int>(area.right); ++x) {
            ++total;
            if (!(image.pixel(x, y) == colour)) ++other;
        }
    }
    // An empty area returns 0 instead of dividing by zero.
    return total == 0 ? 0.0 : static_cast<double>(other) / static_cast<double>(total);
}

}  // namespace zantrel::test
