/*
 * Draws and drives three controls. The knob turns a vertical drag, measured from where the press
 * happened, into a normalized value. The slider maps the pointer's position along its long axis
 * straight to a value. The on/off button flips between min and max on a click. Knob and slider
 * presses open a gesture with beginEdit and close it on mouse up or cancel, while double clicks
 * and the button close it at once and ask for no further mouse events.
 */
#include "platform/gui/controls/knob.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

namespace {

constexpr double kTrackWidth = 3.0;
constexpr double kDegrees = 3.141592653589793 / 180.0;

// Gives the point at fraction of the radius from the centre, at the given angle. Angles turn
// clockwise because y grows downward, so 90 degrees is straight below the centre.
CPoint onCircle(const CRect& circle, double angleDegrees, double fraction) {
    const CPoint c = circle.getCenter();
    const double r = circle.getWidth() / 2 * fraction;
    return {c.x + r * std::cos(angleDegrees * kDegrees), c.y + r * std::sin(angleDegrees * kDegrees)};
}

}  // namespace

CKnob::CKnob(const CRect& size, IControlListener* listener, int32_t tag) : CControl(size, listener, tag) {}

CRect CKnob::knobRect() const {
    const CRect& size = getViewSize();
    // The side is the shorter view edge minus one track width on each side, so the stroked arc
    // stays inside the view; a 40 by 50 view gives a 34-point circle. The side is held at zero or
    // more, so a tiny view yields an empty rect and draw returns early.
    const double side = std::max(0.0, std::min(size.getWidth(), size.getHeight()) - 2 * kTrackWidth);
    const CPoint c = size.getCenter();
    return {c.x - side / 2, c.y - side / 2, c.x + side / 2, c.y + side / 2};
}

void CKnob::draw(CDrawContext* context) {
    const CRect circle = knobRect();
    if (circle.isEmpty()) return;
    const double v = getValueNormalized();
    // v 0.5 gives 135 + 135 = 270 degrees, which points straight up.
    const double valueAngle = kStartAngle + kRangeAngle * v;
    CRect face = circle;
    // The filled face is the circle inset by 16% on each side, leaving a gap inside the track.
    face.inset(circle.getWidth() * 0.16, circle.getHeight() * 0.16);
    context->setFillColor(backColor);
    context->drawEllipse(face, kDrawFilled);
    context->setLineWidth(kTrackWidth);
    context->setFrameColor(frameColor);
    context->drawArc(circle, kStartAngle, kStartAngle + kRangeAngle, kDrawStroked);
    context->setFrameColor(valueColor);
    // At v = 0 the value arc would have no length, so it is skipped.
    if (v > 0) context->drawArc(circle, kStartAngle, valueAngle, kDrawStroked);
    context->setLineWidth(2);
    context->drawLine(onCircle(circle, valueAngle, 0.2), onCircle(circle, valueAngle, 0.62));
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    // A double click is a whole gesture on its own: begin, reset to the default, notify, end.
    if (buttons.isDoubleClick()) {
        beginEdit();
        setValue(getDefaultValue());
        valueChanged();
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    beginEdit();
    // Later moves are computed from this anchor rather than added up step by step, so the value
    // follows the pointer's total travel.
    dragStartY = where.y;
    dragStartValue = getValueNormalized();
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!isEditing()) return kMouseEventNotHandled;
    // Upward movement is positive. Dragging 75 points up from 0.2 gives 0.2 + 75/150 = 0.7; with
    // Shift the same drag gives 0.25.
    double delta = (dragStartY - where.y) / kDragRange;
    if (buttons & kShift) delta /= 10;
    const float before = getValue();
    setValueNormalized(static_cast<float>(std::clamp(dragStartValue + delta, 0.0, 1.0)));
    // The listener hears only real changes; dragging past either end leaves the value unchanged
    // and sends nothing.
    if (getValue() != before) valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint&, const CButtonState&) {
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseCancel() {
    endEdit();
    return kMouseEventHandled;
}

CSlider::CSlider(const CRect& size, IControlListener* listener, int32_t tag) : CControl(size, listener, tag) {}

float CSlider::valueAt(const CPoint& where) const {
    const CRect& r = getViewSize();
    if (isHorizontal()) {
        const double span = r.getWidth() - r.getHeight();
        // The handle's centre travels over width minus height, half a height in from each end. In
        // a 100 by 20 view the span is 80, so a pointer at left + 50 gives (50 - 10) / 80 = 0.5. A
        // square view gives 0.
        return span > 0 ? static_cast<float>(std::clamp((where.x - r.left - r.getHeight() / 2) / span, 0.0, 1.0)) : 0.f;
    }
    const double span = r.getHeight() - r.getWidth();
    // The vertical case measures up from the bottom, so higher points give larger values.
    return span > 0 ? static_cast<float>(std::clamp((r.bottom - r.getWidth() / 2 - where.y) / span, 0.0, 1.0)) : 0.f;
}

void CSlider::draw(CDrawContext* context) {
    const CRect& r = getViewSize();
    if (r.isEmpty()) return;
    const double v = getValueNormalized();
    context->setFillColor(backColor);
    context->drawRect(r, kDrawFilled);
    context->setFrameColor(frameColor);
    context->setLineWidth(1);
    context->drawRect(r, kDrawStroked);
    CRect fill = r;
    CRect handle = r;
    if (isHorizontal()) {
        // This uses the same span as valueAt, so the handle sits under the pointer that set it.
        const double x = r.left + r.getHeight() / 2 + v * (r.getWidth() - r.getHeight());
        fill.right = x;
        handle = CRect(x - 3, r.top, x + 3, r.bottom);
    } else {
        const double y = r.bottom - r.getWidth() / 2 - v * (r.getHeight() - r.getWidth());
        fill.top = y;
        handle = CRect(r.left, y - 3, r.right, y + 3);
    }
    // The value fill is inset 2 points inside the outline; a fill that shrinks to nothing is not
    // drawn.
    fill.inset(2, 2);
    context->setFillColor(valueColor);
    if (!fill.isEmpty()) context->drawRect(fill, kDrawFilled);
    context->setFillColor(kWhiteCColor);
    context->drawRect(handle, kDrawFilled);
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    // Unlike the knob, a double click here also keeps the gesture open until mouse up.
    beginEdit();
    if (buttons.isDoubleClick()) {
        setValue(getDefaultValue());
    } else {
        setValueNormalized(valueAt(where));
    }
    valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const CButtonState&) {
    if (!isEditing()) return kMouseEventNotHandled;
    const float before = getValue();
    setValueNormalized(valueAt(where));
    if (getValue() != before) valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint&, const CButtonState&) {
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseCancel() {
    endEdit();
    return kMouseEventHandled;
}

COnOffButton::COnOffButton(const CRect& size, IControlListener* listener, int32_t tag)
    : CControl(size, listener, tag) {}

void COnOffButton::draw(CDrawContext* context) {
    CRect r = getViewSize();
    if (r.isEmpty()) return;
    // isOn treats the upper half of the range as on, so the colours and the label follow that
    // split.
    context->setFillColor(isOn() ? valueColor : backColor);
    context->drawRect(r, kDrawFilled);
    context->setFrameColor(frameColor);
    context->setLineWidth(1);
    context->drawRect(r, kDrawStroked);
    context->setFont(kNormalFontSmall, 0, kBoldFace);
    context->setFontColor(isOn() ? CColor{20, 20, 20, 255} : CColor{200, 196, 190, 255});
    context->drawString(isOn() ? "ON" : "OFF", r, kCenterText);
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const CButtonState& buttons) {
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    beginEdit();
    // Flips to the opposite end of the range, so the value is always min or max after a click.
    setValue(isOn() ? getMin() : getMax());
    valueChanged();
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

}  // namespace VSTGUI
