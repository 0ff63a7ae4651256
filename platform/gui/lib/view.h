#pragma once
// The base of every view: its rectangle in its parent's coordinates, a dirty
// flag, invalidation toward the frame, idle calls on the frame's idle timer
// and mouse handling. Views know nothing of windows: they draw into a
// CDrawContext and take mouse points in their parent's coordinates (the same
// space as getViewSize()).

#include <cstdint>

#include "platform/gui/lib/draw_context.h"
#include "platform/gui/lib/geometry.h"

namespace VSTGUI {

class CViewContainer;
class CFrame;

enum CMouseEventResult {
    kMouseEventNotImplemented = 0,
    kMouseEventHandled,
    kMouseEventNotHandled,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
    kMouseMoveEventHandledButDontNeedMoreEvents,
};

enum CButton : int32_t {
    kLButton = 1 << 1,
    kMButton = 1 << 2,
    kRButton = 1 << 3,
    kShift = 1 << 4,
    kControl = 1 << 5,
    kAlt = 1 << 6,
    kApple = 1 << 7,
    kDoubleClick = 1 << 8,
};

class CButtonState {
public:
    CButtonState(int32_t state = 0) : state(state) {}  // NOLINT: a plain set of CButton bits
    int32_t getButtonState() const { return state & (kLButton | kMButton | kRButton); }
    int32_t getModifierState() const { return state & (kShift | kControl | kAlt | kApple); }
    bool isLeftButton() const { return (state & kLButton) != 0; }
    bool isRightButton() const { return (state & kRButton) != 0; }
    bool isDoubleClick() const { return (state & kDoubleClick) != 0; }
    int32_t operator&(int32_t mask) const { return state & mask; }
    bool operator==(const CButtonState&) const = default;

private:
    int32_t state;
};

class CView {
public:
    explicit CView(const CRect& size);
    virtual ~CView();
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    // Drawing. drawRect is what containers call; it draws the whole view.
    virtual void draw(CDrawContext* context);
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);

    // Size in the parent's coordinates.
    const CRect& getViewSize() const { return size; }
    virtual void setViewSize(const CRect& rect, bool invalidate = true);

    // Dirty flag and invalidation: the rectangle is in the parent's
    // coordinates and travels up to the frame, which repaints it.
    void setDirty(bool state = true) { dirty = state; }
    bool isDirty() const { return dirty; }
    virtual void invalid() {
        setDirty(false);
        invalidRect(getViewSize());
    }
    virtual void invalidRect(const CRect& rect);
    // For views that follow values at each idle tick: true when what the view
    // would draw now differs from what it drew at the last look, by more than
    // a window pixel shows (the frame keeps the fingerprints, see
    // CFrame::pictureMoved). False outside a frame.
    bool drawingChanged();

    // Idle calls at each tick of the frame's idle timer while attached.
    void setWantsIdle(bool state);
    bool wantsIdle() const { return idle; }
    virtual void onIdle() {}

    // Mouse: `where` in the parent's coordinates. Containers pass mouse-moved
    // and mouse-up to the view that took the mouse-down.
    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseCancel();
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons = -1);
    void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    void setVisible(bool state);
    bool isVisible() const { return visible; }

    // Place in the tree. attached/removed are called by the parent.
    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);
    bool isAttached() const { return parentView != nullptr; }
    CViewContainer* getParentView() const { return parentView; }
    CFrame* getFrame() const;
    // A point in the parent's coordinates to the frame's, and back.
    CPoint localToFrame(CPoint point) const;
    CPoint frameToLocal(CPoint point) const;

private:
    CRect size;
    CViewContainer* parentView = nullptr;
    bool dirty = false;
    bool idle = false;
    bool mouseEnabled = true;
    bool visible = true;
};

}  // namespace VSTGUI
