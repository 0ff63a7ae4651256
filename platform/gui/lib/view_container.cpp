/*
 * Owns a list of child views and routes drawing, invalidation and mouse events through it. Points
 * and rectangles pass between the parent's coordinates and the container's own by the offset of
 * the container's top-left corner. addView and removeView keep each child attached to the view
 * tree only while the container is, and attached and removed carry that state down the whole
 * subtree. A mouse-down records the child that handled it in mouseDownView, so later moves, the
 * release or a cancel go to that child alone; removing the child or the container clears it.
 */
#include "platform/gui/lib/view_container.h"

#include <algorithm>

#include "platform/gui/lib/frame.h"

namespace VSTGUI {

CViewContainer::CViewContainer(const CRect& size) : CView(size) {}

CViewContainer::~CViewContainer() { removeAll(); }

namespace {
// A frame is the root of a tree and has no parent to be attached to, so an open frame also counts
// as a live tree.
bool inOpenTree(CViewContainer* container) {
    if (container->isAttached()) return true;
    auto* frame = dynamic_cast<CFrame*>(container);
    return frame != nullptr && frame->isOpen();
}
}  // namespace

bool CViewContainer::addView(CView* view) {
    if (view == nullptr) return false;
    children.push_back(view);
    // A child added before the container is in a live tree is attached later, by attached, when
    // the container joins one.
    if (inOpenTree(this)) {
        view->attached(this);
        view->invalid();
    }
    return true;
}

bool CViewContainer::removeView(CView* view) {
    const auto it = std::find(children.begin(), children.end(), view);
    if (it == children.end()) return false;
    // Cleared before the delete, so later moves or the release never reach the freed view.
    if (mouseDownView == view) mouseDownView = nullptr;
    children.erase(it);
    if (view->isAttached()) {
        view->invalid();
        view->removed(this);
    }
    delete view;
    return true;
}

// Each removeView deletes its child, so the destructor frees the whole subtree; taking from the
// back avoids shifting the rest.
void CViewContainer::removeAll() {
    while (!children.empty()) removeView(children.back());
}

CView* CViewContainer::getView(int index) const {
    return index >= 0 && index < getNbViews() ? children[static_cast<size_t>(index)] : nullptr;
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect) {
    const CRect& size = getViewSize();
    // Children's rectangles are local, so the context is shifted by the container's origin for the
    // rest of this call. For a container at (10, 20), the update rect (15, 25, 40, 30) becomes the
    // local (5, 5, 30, 10).
    CDrawContext::Transform offset(*context, CGraphicsTransform::translation(size.left, size.top));
    const CRect local(0, 0, size.getWidth(), size.getHeight());
    context->setClipRect(local);
    if (background.alpha > 0) {
        context->setFillColor(background);
        context->drawRect(local, kDrawFilled);
    }
    CRect localUpdate = updateRect;
    localUpdate.offset(-size.left, -size.top);
    for (CView* child : children) {
        if (!child->isVisible() || !child->getViewSize().rectOverlap(localUpdate)) continue;
        CRect childUpdate = localUpdate;
        childUpdate.bound(child->getViewSize());
        // Saving and restoring around each child keeps one child's clip, colours or transform from
        // carrying over to its later siblings.
        context->saveGlobalState();
        child->drawRect(context, childUpdate);
        context->restoreGlobalState();
    }
    setDirty(false);
}

void CViewContainer::invalidRect(const CRect& rect) {
    CRect inParent = rect;
    // A local rect is moved into the parent's coordinates and clipped to this container; (0, 0,
    // 200, 10) in a container at (10, 20, 110, 70) becomes (10, 20, 110, 30).
    inParent.offset(getViewSize().left, getViewSize().top);
    inParent.bound(getViewSize());
    CView::invalidRect(inParent);
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons) {
    CPoint local = where;
    local.offset(-getViewSize().left, -getViewSize().top);
    // Children are tried from last to first because the last one is drawn on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* child = *it;
        if (!child->hitTest(local, buttons)) continue;
        CPoint p = local;
        const CMouseEventResult result = child->onMouseDown(p, buttons);
        // A child that declines lets the next one below try; only kMouseEventHandled makes it the
        // target of later moves and the release, and any other result is returned without
        // tracking.
        if (result == kMouseEventNotHandled || result == kMouseEventNotImplemented) continue;
        if (result == kMouseEventHandled) mouseDownView = child;
        return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (mouseDownView == nullptr) return kMouseEventNotHandled;
    CPoint p = where;
    p.offset(-getViewSize().left, -getViewSize().top);
    const CMouseEventResult result = mouseDownView->onMouseMoved(p, buttons);
    // The child wants no more moves, so tracking ends here and its release is not forwarded
    // either.
    if (result == kMouseMoveEventHandledButDontNeedMoreEvents) mouseDownView = nullptr;
    return result;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons) {
    if (mouseDownView == nullptr) return kMouseEventNotHandled;
    CPoint p = where;
    p.offset(-getViewSize().left, -getViewSize().top);
    // The tracked child is taken and cleared first, so each press gets at most one release.
    CView* view = std::exchange(mouseDownView, nullptr);
    return view->onMouseUp(p, buttons);
}

CMouseEventResult CViewContainer::onMouseCancel() {
    CView* view = std::exchange(mouseDownView, nullptr);
    return view != nullptr ? view->onMouseCancel() : kMouseEventNotHandled;
}

bool CViewContainer::attached(CView* parent) {
    // Children are attached only once the container itself attached, and each to this container
    // rather than to parent.
    if (!CView::attached(parent)) return false;
    for (CView* child : children) child->attached(this);
    return true;
}

bool CViewContainer::removed(CView* parent) {
    // Children are detached before the container itself, the reverse of the order in attached.
    mouseDownView = nullptr;
    for (CView* child : children) child->removed(this);
    return CView::removed(parent);
}

CView* CViewContainer::getViewAt(const CPoint& where) const {
    CPoint local = where;
    local.offset(-getViewSize().left, -getViewSize().top);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* child = *it;
        if (!child->hitTest(local)) continue;
        // The nested container gets the point in this container's coordinates and offsets it by
        // its own origin; when nothing inside it is hit, the search goes on beneath it, so a
        // container itself is never returned.
        if (auto* container = dynamic_cast<CViewContainer*>(child)) {
            if (CView* inner = container->getViewAt(local)) return inner;
            continue;
        }
        return child;
    }
    return nullptr;
}

}  // namespace VSTGUI
