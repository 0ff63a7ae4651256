/*
 * Gives a view its place in the tree: invalidations climb through the parents to the frame, and
 * attaching or removing registers the view's idle calls with the frame and drops its stored
 * fingerprint. A view draws all of itself whatever update area it gets, and clears its dirty flag
 * once drawn. Coordinates pass between a view's parent and the frame by adding or subtracting each
 * ancestor's origin.
 */
#include "platform/gui/lib/view.h"

#include "platform/gui/lib/frame.h"

namespace VSTGUI {

CView::CView(const CRect& size) : size(size) {}

CView::~CView() = default;

void CView::draw(CDrawContext*) {}

// The update area is ignored and the whole view is drawn.
void CView::drawRect(CDrawContext* context, const CRect&) {
    draw(context);
    setDirty(false);
}

void CView::setViewSize(const CRect& rect, bool invalidate) {
    if (rect == size) return;
    // Both the old and the new area are invalidated, so the spot the view leaves is repainted too.
    if (invalidate) invalidRect(size);
    size = rect;
    if (invalidate) invalid();
}

void CView::invalidRect(const CRect& rect) {
    // A hidden view's invalidations are dropped.
    if (parentView != nullptr && visible) parentView->invalidRect(rect);
}

bool CView::drawingChanged() {
    CFrame* frame = getFrame();
    return frame != nullptr && frame->pictureMoved(*this);
}

void CView::setWantsIdle(bool state) {
    if (state == idle) return;
    idle = state;
    // A view without a frame only stores the flag; attached() registers it later.
    if (CFrame* frame = isAttached() ? getFrame() : nullptr) {
        if (idle) {
            frame->registerIdleView(this);
        } else {
            frame->unregisterIdleView(this);
        }
    }
}

void CView::setVisible(bool state) {
    if (state == visible) return;
    // invalidRect drops requests while the view is hidden, so it invalidates before hiding and
    // after showing.
    if (!state) invalid();
    visible = state;
    if (state) invalid();
}

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseCancel() { return kMouseEventNotImplemented; }

bool CView::hitTest(const CPoint& where, const CButtonState&) {
    return visible && mouseEnabled && size.pointInside(where);
}

bool CView::attached(CView* parent) {
    // A parent that is not a container leaves the view detached and returns false.
    parentView = dynamic_cast<CViewContainer*>(parent);
    if (parentView == nullptr) return false;
    if (CFrame* frame = getFrame()) {
        // The fingerprint is dropped, so the first look after attaching only remembers.
        frame->forgetPicture(*this);
        if (idle) frame->registerIdleView(this);
    }
    return true;
}

bool CView::removed(CView*) {
    // The frame is looked up before parentView is cleared, while the view can still reach it.
    if (CFrame* frame = getFrame()) {
        frame->forgetPicture(*this);
        if (idle) frame->unregisterIdleView(this);
    }
    parentView = nullptr;
    return true;
}

CFrame* CView::getFrame() const {
    const CView* view = this;
    while (view->parentView != nullptr) view = view->parentView;
    // Null when the top of the chain is not a CFrame.
    return dynamic_cast<CFrame*>(const_cast<CView*>(view));
}

CPoint CView::localToFrame(CPoint point) const {
    // Each ancestor adds its origin: a point (5, 5) in a parent at (100, 20) within the frame
    // becomes (105, 25).
    for (const CView* p = parentView; p != nullptr; p = p->parentView) point.offset(p->size.left, p->size.top);
    return point;
}

CPoint CView::frameToLocal(CPoint point) const {
    for (const CView* p = parentView; p != nullptr; p = p->parentView) point.offset(-p->size.left, -p->size.top);
    return point;
}

}  // namespace VSTGUI
