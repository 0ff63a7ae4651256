#pragma once
// A view holding child views, which it owns and draws in order (the last on
// top). Children's rectangles are in the container's own coordinates, whose
// origin is the container's top-left corner.

#include <memory>
#include <vector>

#include "platform/gui/lib/color.h"
#include "platform/gui/lib/view.h"

namespace VSTGUI {

class CViewContainer : public CView {
public:
    explicit CViewContainer(const CRect& size);
    ~CViewContainer() override;

    // Takes ownership; null is ignored.
    bool addView(CView* view);
    // Removes and deletes the view.
    bool removeView(CView* view);
    void removeAll();
    int getNbViews() const { return static_cast<int>(children.size()); }
    CView* getView(int index) const;
    const std::vector<CView*>& getChildren() const { return children; }

    void setBackgroundColor(const CColor& color) { background = color; }
    const CColor& getBackgroundColor() const { return background; }

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void invalidRect(const CRect& rect) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;

    // The topmost visible, mouse-enabled view (not a container) at a point in
    // this container's parent's coordinates; null when none.
    CView* getViewAt(const CPoint& where) const;

private:
    std::vector<CView*> children;
    CColor background = kTransparentCColor;
    CView* mouseDownView = nullptr;
};

}  // namespace VSTGUI
