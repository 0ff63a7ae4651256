// Drawing with cairo into pictures: shapes land where the coordinates say,
// text is DejaVu Sans from its baseline and scales with the zoom, and the
// picture files are written.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/gui/cairo/cairo_context.h"
#include "platform/gui/cairo/frame_picture.h"
#include "platform/gui/cairo/text_engine.h"
#include "tests/platform/gui_support/view_pictures.h"

namespace VSTGUI {
namespace {

TEST(CairoContext, FillsAndLinesLandOnTheirCoordinates) {
    // Every test draws onto a cleared black image, so any pixel that is not black was drawn.
    CairoImage image(40, 30);
    image.clear(kBlackCColor);
    auto context = image.createContext();
    context->setFillColor({10, 200, 30, 255});
    // The filled rectangle covers x 5..14, so x = 4 stays black.
    context->drawRect(CRect(5, 5, 15, 25), kDrawFilled);
    context->setFrameColor(kWhiteCColor);
    context->setLineWidth(2);
    // A 2-pixel line centred on x = 20 covers pixels 19 and 20 and leaves 22 untouched.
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
    // Starts inverted so the first bright pixel sets both bounds.
    int top = 60, bottom = 0;
    for (int y = 0; y < 60; ++y) {
        // Only the first 40 columns are scanned, which is enough for "HH" drawn at x = 10.
        for (int x = 0; x < 40; ++x) {
            if (image.pixel(x, y).red > 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // With the baseline at y = 30, the lowest inked row is 29.
    EXPECT_EQ(bottom, 29) << "ink sits on the baseline";
    EXPECT_NEAR(30 - top, 8.75, 1.0);

    CDrawContext::Transform zoom(*context, CGraphicsTransform::scaling(2));
    // A zoom transform must not change measured widths, because widths are reported in view units.
    EXPECT_NEAR(context->getStringWidth("VOICE A"), width, 0.5) << "widths stay in view units";
}

// A clip holds for what follows until the caller restores the state it
// saved: a fill clipped to 20 pixels leaves x = 40 as it was. The clip is
// taken in the coordinates in force and drawing keeps them.
TEST(CairoContext, AClipHoldsUntilTheCallerRestoresTheState) {
    static const CColor green(10, 200, 30, 255);
    const auto fillRow = [](CDrawContext& c, const CRect& r) {
        c.setFillColor(green);
        c.drawRect(r, kDrawFilled);
    };
    struct ClipProbe {
        const char* name;
        std::function<void(CDrawContext&)> draw;
        std::vector<int> filled, untouched;  // x of pixels in row 5
    };
    const CRect row(0, 0, 50, 10);
    const ClipProbe probes[] = {
        {"clipped to 20 px",
         [&](CDrawContext& c) {
             c.setClipRect(CRect(0, 0, 20, 10));
             fillRow(c, row);
         },
         {0, 19},
         {20, 40, 49}},
        {"clipped inside an offset and a zoom",
         [&](CDrawContext& c) {
             CDrawContext::Transform t(c, CGraphicsTransform::translation(10, 0) * CGraphicsTransform::scaling(2));
             // The clip rectangle is taken through the transform: x 0..5 in view units becomes
             // window 10..20 at offset 10 and zoom 2.
             c.setClipRect(CRect(0, 0, 5, 5));     // window 10..20
             fillRow(c, CRect(-5, 0, 20, 5));  // window 0..50
         },
         {10, 19},
         {5, 20, 40}},
        {"nested clips meet",
         [&](CDrawContext& c) {
             c.setClipRect(CRect(0, 0, 30, 10));
             // Successive clips intersect: 0..30 and 10..45 leave 10..30.
             c.setClipRect(CRect(10, 0, 45, 10));
             fillRow(c, row);
         },
         {10, 29},
         {5, 30, 40}},
        {"restored by the caller",
         [&](CDrawContext& c) {
             c.saveGlobalState();
             c.setClipRect(CRect(0, 0, 20, 10));
             // Restoring the saved state drops the clip set after it, so the whole row fills.
             c.restoreGlobalState();
             fillRow(c, row);
         },
         {0, 20, 40, 49},
         {}},
        {"an inner clip restored, the outer one holds",
         [&](CDrawContext& c) {
             c.setClipRect(CRect(0, 0, 30, 10));
             c.saveGlobalState();
             c.setClipRect(CRect(0, 0, 10, 10));
             // The restore returns to the state saved after the outer clip, so 0..30 still
             // applies.
             c.restoreGlobalState();
             fillRow(c, row);
         },
         {0, 10, 29},
         {30, 40}},
    };
    for (const ClipProbe& probe : probes) {
        // A fresh image and context per probe keep one probe's clip from reaching the next.
        CairoImage image(50, 10);
        image.clear(kBlackCColor);
        probe.draw(*image.createContext());
        for (int x : probe.filled) EXPECT_EQ(image.pixel(x, 5), green) << probe.name << ", x = " << x;
        for (int x : probe.untouched) EXPECT_EQ(image.pixel(x, 5), kBlackCColor) << probe.name << ", x = " << x;
    }
}

// The frame paints its dirty area only: the window keeps every other pixel.
TEST(CairoContext, AFramePaintStaysInsideTheDirtyRectangle) {
    CFrame frame(CRect(0, 0, 50, 10));
    frame.setBackgroundColor({20, 25, 30, 255});
    frame.open();
    // At zoom 2 the 50×10 frame covers 100×20 window pixels.
    frame.setZoom(2);
    CairoImage image(100, 20);
    image.clear(kBlackCColor);
    auto context = image.createContext();
    // The dirty rectangle is in window pixels. Painting must stop at x = 40 even though the frame
    // reaches to 100.
    frame.paint(*context, CRect(0, 0, 40, 20));
    EXPECT_EQ(image.pixel(39, 10), CColor(20, 25, 30, 255));
    EXPECT_EQ(image.pixel(40, 10), kBlackCColor);
    EXPECT_EQ(image.pixel(80, 10), kBlackCColor);
}

TEST(CairoContext, PicturesOfFramesAreWritten) {
    CFrame frame(CRect(0, 0, 100, 50));
    frame.setBackgroundColor({20, 25, 30, 255});
    frame.open();
    // Zoom 1.5 turns the 100×50 frame into a 150×75 picture.
    frame.setZoom(1.5);
    auto image = zantrel::test::writeFramePng(frame, "frame-background.png");
    EXPECT_EQ(image->width(), 150);
    EXPECT_EQ(image->height(), 75);
    EXPECT_EQ(image->pixel(140, 70), CColor(20, 25, 30, 255));
    EXPECT_TRUE(std::filesystem::exists(zantrel::test::screenshotPath("frame-background.png")));
}

}  // namespace
}  // namespace VSTGUI
