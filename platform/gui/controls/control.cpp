/*
 * Keeps a control's value inside its range and reports user gestures to its listener. Nested
 * beginEdit calls are counted, so the listener hears only the outermost begin and end.
 */
#include "platform/gui/controls/control.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

CControl::CControl(const CRect& size, IControlListener* listener, int32_t tag)
    : CView(size), listener(listener), tag(tag) {}

void CControl::setValue(float v) {
    if (!std::isfinite(v)) return;
    // Min and max may be set in either order, so the clamp uses them sorted; with min 1 and max 0,
    // a value of 2 becomes 1.
    const float clamped = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (clamped == value) return;
    value = clamped;
    invalid();
}

void CControl::setValueNormalized(float normalized) {
    if (!std::isfinite(normalized)) return;
    setValue(minValue + std::clamp(normalized, 0.f, 1.f) * getRange());
}

float CControl::getValueNormalized() const {
    const float range = getRange();
    // A zero range (min equal to max) gives 0 instead of dividing by zero.
    return range == 0.f ? 0.f : (value - minValue) / range;
}

void CControl::beginEdit() {
    if (editDepth++ == 0 && listener != nullptr) listener->controlBeginEdit(this);
}

void CControl::endEdit() {
    // An endEdit with no open gesture does nothing, so the count never goes negative.
    if (editDepth == 0) return;
    if (--editDepth == 0 && listener != nullptr) listener->controlEndEdit(this);
}

void CControl::valueChanged() {
    if (listener != nullptr) listener->valueChanged(this);
}

}  // namespace VSTGUI
