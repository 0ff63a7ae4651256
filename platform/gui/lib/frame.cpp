/*
 * Maps between window pixels and view coordinates: mouse points and paint areas are divided by the
 * zoom, invalidated areas are multiplied by it, and painting scales the context so views draw in
 * their own units. Invalidations are clipped to the window and united into one dirty rectangle,
 * which the window takes and clears. Each idle tick advances the values stamp unless the host set
 * one, then calls the registered views, which may ask pictureMoved to compare drawSignature
 * fingerprints. A modal view gets mouse events first, and a replaced one waits in `retired` until
 * the next event or tick.
 */
#include "platform/gui/lib/frame.h"

#include <algorithm>
#include <memory>

#include "platform/gui/lib/draw_signature.h"

namespace VSTGUI {

CFrame::CFrame(const CRect& size) : CViewContainer(size) {}

// Clearing the modal view first hands it to `retired`, so it is deleted along with the frame.
CFrame::~CFrame() {
    setModalView(nullptr);
    close();
    removeAll();
}

void CFrame::open() {
    // Opening twice does nothing; each child's attached() runs with the frame as its parent.
    if (opened) return;
    opened = true;
    for (CView* child : getChildren()) child->attached(this);
    invalid();
}

void CFrame::close() {
    if (!opened) return;
    // Any mouse gesture is cancelled before the children leave, and the idle list, fingerprints
    // and dirty area are emptied so a reopened frame starts fresh.
    onMouseCancel();
    for (CView* child : getChildren()) child->removed(this);
    opened = false;
    idleViews.clear();
    pictures.clear();
    dirty = CRect();
}

void CFrame::setZoom(double factor) {
    // The negated test also rejects zero, negative and NaN factors.
    if (!(factor > 0) || factor == zoom) return;
    zoom = factor;
    invalid();
}

CRect CFrame::getWindowRect() const {
    return CRect(0, 0, getViewSize().getWidth() * zoom, getViewSize().getHeight() * zoom);
}

CPoint CFrame::toFrame(const CPoint& windowPoint) const { return {windowPoint.x / zoom, windowPoint.y / zoom}; }

void CFrame::invalidRect(const CRect& rect) {
    if (!opened) return;
    // At zoom 2, the view rectangle (10, 10, 20, 20) becomes (20, 20, 40, 40) in window pixels;
    // any part outside the window is cut off before the union.
    CRect window(rect.left * zoom, rect.top * zoom, rect.right * zoom, rect.bottom * zoom);
    window.bound(getWindowRect());
    dirty.unite(window);
}

bool CFrame::takeDirtyRect(CRect& windowRect) {
    if (dirty.isEmpty()) return false;
    windowRect = dirty;
    dirty = CRect();
    return true;
}

void CFrame::paint(CDrawContext& context, const CRect& windowRect) {
    context.saveGlobalState();
    // The clip is set in window pixels before the scaling transform, so it is in device units; the
    // update area goes back to view units, e.g. (0, 0, 100, 50) at zoom 2 becomes (0, 0, 50, 25).
    context.setClipRect(windowRect);
    {
        CDrawContext::Transform scale(context, CGraphicsTransform::scaling(zoom));
        drawRect(&context, toFrameRect(windowRect));
    }
    context.restoreGlobalState();
}

CRect CFrame::toFrameRect(const CRect& windowRect) const {
    return {windowRect.left / zoom, windowRect.top / zoom, windowRect.right / zoom, windowRect.bottom / zoom};
}

void CFrame::drawRect(CDrawContext* context, const CRect& updateRect) {
    CViewContainer::drawRect(context, updateRect);
    // The modal view is drawn after the children so it lies on top, and inside its own
    // save/restore so its state changes stay out of the rest of the paint.
    if (modal != nullptr && modal->getViewSize().rectOverlap(updateRect)) {
        context->saveGlobalState();
        modal->drawRect(context, updateRect);
        context->restoreGlobalState();
    }
}

void CFrame::setValuesStamp(uint64_t stamp) {
    valuesStamp = stamp;
    valuesStamped = true;
}

bool CFrame::pictureMoved(CView& view) {
    const auto known = pictures.find(&view);
    // With the stamp unchanged since this view's last look, nothing it draws from has changed, so
    // hashing is skipped; a view without an entry only gets one recorded and reports no move.
    if (known != pictures.end() && known->second.valuesStamp == valuesStamp) return false;
    const uint64_t now = drawSignature(view, zoom);
    const bool moved = known != pictures.end() && known->second.fingerprint != now;
    pictures[&view] = {now, valuesStamp};
    return moved;
}

void CFrame::forgetPicture(const CView& view) { pictures.erase(&view); }

void CFrame::idle() {
    retired.reset();
    // Without a host stamp, each tick gets a new one, so every look really hashes.
    if (!valuesStamped) ++valuesStamp;
    // onIdle may register or unregister views, so the loop runs over a copy and skips views that
    // left the list during this tick.
    const std::vector<CView*> views = idleViews;
    for (CView* view : views) {
        if (std::find(idleViews.begin(), idleViews.end(), view) != idleViews.end()) view->onIdle();
    }
}

void CFrame::registerIdleView(CView* view) {
    if (std::find(idleViews.begin(), idleViews.end(), view) == idleViews.end()) idleViews.push_back(view);
}

void CFrame::unregisterIdleView(CView* view) { std::erase(idleViews, view); }

void CFrame::setModalView(CView* view) {
    if (modal != nullptr) {
        modal->invalid();
        modal->removed(this);
        retired.reset(modal);  // may be the caller itself: deleted at the next event or tick
        modal = nullptr;
    }
    // The new modal view did not see the current press, so it must not get its moves or release.
    modalHasMouse = false;
    modal = view;
    if (modal != nullptr && opened) {
        onMouseCancel();
        modal->attached(this);
        modal->invalid();
    }
}

CMouseEventResult CFrame::mouseDown(const CPoint& windowPoint, const CButtonState& buttons) {
    retired.reset();
    CPoint p = toFrame(windowPoint);
    if (modal != nullptr) {
        modalHasMouse = true;
        // Only a press sent to the modal view lets the following moves and release reach it.
        return modal->onMouseDown(p, buttons);
    }
    return onMouseDown(p, buttons);
}

CMouseEventResult CFrame::mouseMoved(const CPoint& windowPoint, const CButtonState& buttons) {
    retired.reset();
    CPoint p = toFrame(windowPoint);
    if (modal != nullptr) return modalHasMouse ? modal->onMouseMoved(p, buttons) : kMouseEventNotHandled;
    return onMouseMoved(p, buttons);
}

CMouseEventResult CFrame::mouseUp(const CPoint& windowPoint, const CButtonState& buttons) {
    retired.reset();
    CPoint p = toFrame(windowPoint);
    if (modal != nullptr) {
        // The flag is cleared as it is read, so one press yields one release.
        if (!std::exchange(modalHasMouse, false)) return kMouseEventNotHandled;
        return modal->onMouseUp(p, buttons);
    }
    return onMouseUp(p, buttons);
}

}  // namespace VSTGUI
