#pragma once
// A rotary knob: a 270-degree track from lower left to lower right with the
// value's arc and a pointer. Dragging up raises the value (150 points for the
// full range, ten times finer with Shift); a double click sets the default.

#include "platform/gui/controls/control.h"

namespace VSTGUI {

class CKnob : public CControl {
public:
    static constexpr double kStartAngle = 135.0;  // degrees, clockwise from pointing right
    static constexpr double kRangeAngle = 270.0;
    static constexpr double kDragRange = 150.0;

    CKnob(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;

    // The knob's circle: the largest square centred in the view, inset by the track width.
    CRect knobRect() const;

private:
    double dragStartY = 0;
    float dragStartValue = 0;
};

// A horizontal (wider than high) or vertical slider; a click moves the handle
// to the pointer and dragging follows it.
class CSlider : public CControl {
public:
    CSlider(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;

    bool isHorizontal() const { return getViewSize().getWidth() >= getViewSize().getHeight(); }

private:
    float valueAt(const CPoint& where) const;
};

// A toggle: a click switches between min and max in one gesture.
class COnOffButton : public CControl {
public:
    COnOffButton(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool isOn() const { return getValueNormalized() >= 0.5f; }
};

}  // namespace VSTGUI
