// The fingerprint of a view's picture: equal for the same picture, different
// for any call, colour, text or move a window pixel shows, equal again for
// moves far below a pixel.

#include <gtest/gtest.h>

#include <functional>

#include "platform/gui/lib/draw_signature.h"
#include "platform/gui/lib/frame.h"

namespace {

using namespace VSTGUI;

class Sketch : public CView {
public:
    explicit Sketch(std::function<void(CDrawContext&)> paint) : CView(CRect(0, 0, 100, 50)), paint(std::move(paint)) {}
    void draw(CDrawContext* context) override { paint(*context); }
    std::function<void(CDrawContext&)> paint;
};

uint64_t signatureOf(std::function<void(CDrawContext&)> paint, double zoom = 1.0) {
    Sketch view(std::move(paint));
    return drawSignature(view, zoom);
}

std::function<void(CDrawContext&)> line(double x, CColor colour = {200, 100, 50, 255}, const char* text = "-12.0 dB") {
    return [=](CDrawContext& c) {
        c.setFrameColor(colour);
        c.drawLine(CPoint(x, 5), CPoint(x, 45));
        c.drawString(text, CPoint(4, 40));
    };
}

TEST(DrawSignature, TellsPicturesApartAsFarAsAPixelShows) {
    const uint64_t base = signatureOf(line(10));
    EXPECT_EQ(signatureOf(line(10)), base);
    EXPECT_EQ(signatureOf(line(10 + 1e-6)), base) << "a millionth of a pixel";
    EXPECT_NE(signatureOf(line(11)), base);
    EXPECT_NE(signatureOf(line(10.25)), base) << "a quarter pixel moves an antialiased edge";
    EXPECT_NE(signatureOf(line(10, {200, 100, 51, 255})), base);
    EXPECT_NE(signatureOf(line(10, {200, 100, 50, 255}, "-12.1 dB")), base);
    EXPECT_NE(signatureOf([](CDrawContext& c) { line(10)(c); c.drawRect(CRect(1, 1, 2, 2)); }), base);
}

// At zoom 4 a quarter of a view unit is a whole window pixel; at zoom 1/1000
// a view unit is far below one.
TEST(DrawSignature, CountsInWindowPixels) {
    EXPECT_NE(signatureOf(line(10, {}, ""), 4.0), signatureOf(line(10.01, {}, ""), 4.0));
    EXPECT_EQ(signatureOf(line(10, {}, ""), 0.001), signatureOf(line(10.5, {}, ""), 0.001));
}

// A view that follows values asks for a redraw only when its picture moved,
// and not on its first look after attaching (attaching draws it whole).
// Without a values stamp from an editor, each idle tick counts as new.
TEST(DrawSignature, AViewRedrawsOnlyWhenItsPictureMoved) {
    double x = 10;
    CFrame frame(CRect(0, 0, 100, 50));
    auto* view = new Sketch([&](CDrawContext& c) { line(x)(c); });
    frame.addView(view);
    frame.open();
    CRect dirty;
    frame.takeDirtyRect(dirty);
    const auto look = [&] {
        frame.idle();
        return view->drawingChanged();
    };
    EXPECT_FALSE(look()) << "the first look";
    EXPECT_FALSE(look());
    x = 10 + 1e-9;
    EXPECT_FALSE(look());
    x = 30;
    EXPECT_TRUE(look());
    EXPECT_FALSE(look()) << "remembered";
    EXPECT_FALSE(frame.takeDirtyRect(dirty)) << "a look alone invalidates nothing";

    // With the editor's stamp, the same values mean the same picture.
    frame.setValuesStamp(1);
    EXPECT_FALSE(look());
    x = 50;
    EXPECT_FALSE(look()) << "not looked at: the values did not move";
    frame.setValuesStamp(2);
    EXPECT_TRUE(look());
}

}  // namespace
