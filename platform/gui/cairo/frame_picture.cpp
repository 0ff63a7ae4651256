/*
 * Renders a frame or a single view offscreen into a new CairoImage, which the caller owns. The
 * image size comes from the window or view rectangle, rounded up. The image is cleared to the
 * background and given a draw context, and the frame paints into it or the view draws into it.
 */
#include "platform/gui/cairo/frame_picture.h"

#include <cmath>

namespace VSTGUI {

std::unique_ptr<CairoImage> paintFrame(CFrame& frame, const CColor& background) {
    const CRect window = frame.getWindowRect();
    auto image = std::make_unique<CairoImage>(static_cast<int>(std::ceil(window.getWidth())),
                                              static_cast<int>(std::ceil(window.getHeight())));
    image->clear(background);
    auto context = image->createContext();
    frame.paint(*context, CRect(0, 0, image->width(), image->height()));
    return image;
}

std::unique_ptr<CairoImage> paintView(CView& view, double scale, const CColor& background) {
    const CRect& size = view.getViewSize();
    auto image = std::make_unique<CairoImage>(static_cast<int>(std::ceil(size.getWidth() * scale)),
                                              static_cast<int>(std::ceil(size.getHeight() * scale)));
    image->clear(background);
    auto context = image->createContext();
    // The transform moves the view's top-left corner to the picture's origin and enlarges by
    // scale. For example, a view at (100, 50) sized 40 by 20 with scale 2 fills an 80 by 40
    // picture. t restores the context's state when it leaves scope, after draw.
    CDrawContext::Transform t(*context, CGraphicsTransform::scaling(scale) *
                                            CGraphicsTransform::translation(-size.left, -size.top));
    view.draw(context.get());
    return image;
}

}  // namespace VSTGUI
