#pragma once
// The root of a view tree. It owns the views, collects invalidated areas,
// paints them on request, drives idle calls and dispatches mouse events. A
// platform window (X11, or an offscreen picture in tests) holds a frame and
// talks to it in window pixels; the zoom factor maps view coordinates to
// window pixels as a scaling transform, so views never see it.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gui/lib/view_container.h"

namespace VSTGUI {

class CFrame : public CViewContainer {
public:
    // `size` is the frame's rectangle in view coordinates, its origin at 0, 0.
    explicit CFrame(const CRect& size);
    ~CFrame() override;

    // Attaches the children (they start their idle calls) and marks all dirty.
    void open();
    // Detaches the children; the frame can be opened again.
    void close();
    bool isOpen() const { return opened; }

    void setZoom(double factor);
    double getZoom() const { return zoom; }
    // The frame's size in window pixels at the current zoom (not rounded).
    CRect getWindowRect() const;

    // Dirty area in window pixels, accumulated since the last take; false
    // when nothing is dirty.
    bool takeDirtyRect(CRect& windowRect);
    // Paints the views overlapping `windowRect` into a context whose units are
    // window pixels.
    void paint(CDrawContext& context, const CRect& windowRect);
    // One tick of the idle timer: every view that asked for idle calls.
    void idle();
    // A fingerprint of every value the views draw from (the editor's
    // parameters), set before each idle tick; while it stays the same, views
    // skip looking at their picture. Without one, every tick counts as new.
    void setValuesStamp(uint64_t stamp);
    uint64_t getValuesStamp() const { return valuesStamp; }
    // The frame keeps each idle view's picture as a fingerprint (with the
    // values stamp it was taken at). True when what `view` would draw now
    // differs from its last look by more than a window pixel shows. The first
    // look after attaching only remembers (attaching draws the view whole);
    // views draw from the frame's values and their own state (which
    // invalidates itself), so while the stamp stays the picture is not looked at.
    bool pictureMoved(CView& view);
    // Drops the view's fingerprint: its next look only remembers.
    void forgetPicture(const CView& view);

    // Mouse in window pixels; the view that took a mouse-down gets the moves
    // and the mouse-up. A modal view, while set, gets every event first.
    CMouseEventResult mouseDown(const CPoint& windowPoint, const CButtonState& buttons);
    CMouseEventResult mouseUp(const CPoint& windowPoint, const CButtonState& buttons);
    CMouseEventResult mouseMoved(const CPoint& windowPoint, const CButtonState& buttons);

    // A view drawn over everything that takes all mouse input (an open option
    // menu); the frame owns it until it is replaced or cleared.
    void setModalView(CView* view);
    CView* getModalView() const { return modal; }

    void invalidRect(const CRect& rect) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void registerIdleView(CView* view);
    void unregisterIdleView(CView* view);

private:
    CPoint toFrame(const CPoint& windowPoint) const;
    CRect toFrameRect(const CRect& windowRect) const;

    double zoom = 1.0;
    bool opened = false;
    uint64_t valuesStamp = 0;
    bool valuesStamped = false;
    struct Picture {
        uint64_t fingerprint;
        uint64_t valuesStamp;
    };
    std::unordered_map<const CView*, Picture> pictures;
    CRect dirty;
    std::vector<CView*> idleViews;
    CView* modal = nullptr;
    std::unique_ptr<CView> retired;  // a modal view replaced from inside its own handler
    bool modalHasMouse = false;
};

}  // namespace VSTGUI
