#include "tests/platform/gui_support/view_pictures.h"

#include <filesystem>

namespace zantrel::test {

using namespace VSTGUI;

std::vector<DrawCall> recordView(CView& view) {
    RecordingDrawContext context;
    view.draw(&context);
    return context.calls();
}

std::vector<std::string> recordViewRows(CView& view) {
    std::vector<std::string> rows;
    for (const DrawCall& call : recordView(view)) rows.push_back(call.toString());
    return rows;
}

std::string screenshotPath(const std::string& fileName) {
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
    for (int y = static_cast<int>(area.top); y < static_cast<int>(area.bottom); ++y) {
        for (int x = static_cast<int>(area.left); x < static_cast<int>(area.right); ++x) {
            ++total;
            if (!(image.pixel(x, y) == colour)) ++other;
        }
    }
    return total == 0 ? 0.0 : static_cast<double>(other) / static_cast<double>(total);
}

}  // namespace zantrel::test
