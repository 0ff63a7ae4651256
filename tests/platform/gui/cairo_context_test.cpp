// Drawing with cairo into pictures: shapes land where the coordinates say,
// text is DejaVu Sans from its baseline and scales with the zoom, and the
// picture files are written.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/gui/cairo/cairo_context.h"
#include "platform/gui/cairo/frame_picture.h"
#include "platform/gui/cairo/text_engine.h"
#include "tests/platform/gui_support/view_pictures.h"

namespace VSTGUI {
namespace {

TEST(CairoContext, FillsAndLinesLandOnTheirCoordinates) {
    CairoImage image(40, 30);
    image.clear(kBlackCColor);
    auto context = image.createContext();
    context->setFillColor({10, 200, 30, 255});
    context->drawRect(CRect(5, 5, 15, 25), kDrawFilled);
    context->setFrameColor(kWhiteCColor);
    context->setLineWidth(2);
    context->drawLine(CPoint(20, 0), CPoint(20, 30));
    EXPECT_EQ(image.pixel(10, 15), CColor(10, 200, 30, 255));
    EXPECT_EQ(image.pixel(4, 15), kBlackCColor);
    EXPECT_EQ(image.pixel(20, 10), kWhiteCColor);
    EXPECT_EQ(image.pixel(19, 10), kWhiteCColor);
    EXPECT_EQ(image.pixel(22, 10), kBlackCColor);
}

TEST(CairoContext, TextIsDejaVuSansFromItsBaselineAndScales) {
    ASSERT_TRUE(TextEngine::acquire()->hasDejaVu()) << "fonts-dejavu-core is not installed";
    CairoImage image(200, 60);
    image.clear(kBlackCColor);
    auto context = image.createContext();
    context->setFont(kNormalFont);
    const double width = context->getStringWidth("VOICE A");
    EXPECT_GT(width, 40);
    EXPECT_LT(width, 60);
    EXPECT_NEAR(context->getCapHeight(), 12 * 0.73, 0.5);
    context->setFontColor(kWhiteCColor);
    context->drawString("HH", CPoint(10, 30));
    int top = 60, bottom = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (image.pixel(x, y).red > 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_EQ(bottom, 29) << "ink sits on the baseline";
    EXPECT_NEAR(30 - top, 8.75, 1.0);

    CDrawContext::Transform zoom(*context, CGraphicsTransform::scaling(2));
    EXPECT_NEAR(context->getStringWidth("VOICE A"), width, 0.5) << "widths stay in view units";
}

TEST(CairoContext, PicturesOfFramesAreWritten) {
    CFrame frame(CRect(0, 0, 100, 50));
    frame.setBackgroundColor({20, 25, 30, 255});
    frame.open();
    frame.setZoom(1.5);
    auto image = zantrel::test::writeFramePng(frame, "frame-background.png");
    EXPECT_EQ(image->width(), 150);
    EXPECT_EQ(image->height(), 75);
    EXPECT_EQ(image->pixel(140, 70), CColor(20, 25, 30, 255));
    EXPECT_TRUE(std::filesystem::exists(zantrel::test::screenshotPath("frame-background.png")));
}

}  // namespace
}  // namespace VSTGUI
