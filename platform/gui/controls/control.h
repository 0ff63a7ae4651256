#pragma once
// A view with a value: a tag (the parameter it stands for), a range, a
// default and a listener that hears its edits. A user gesture is one
// beginEdit, any number of value changes, one endEdit; a value set from
// outside (setValue) tells nobody.

#include <cstdint>

#include "platform/gui/lib/view.h"

namespace VSTGUI {

class CControl;

class IControlListener {
public:
    virtual ~IControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    virtual void controlBeginEdit(CControl*) {}
    virtual void controlEndEdit(CControl*) {}
};

class CControl : public CView {
public:
    CControl(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1);

    // Values are clamped to min..max; a non-finite value is ignored.
    virtual void setValue(float value);
    float getValue() const { return value; }
    void setValueNormalized(float normalized);
    float getValueNormalized() const;
    void setMin(float v) { minValue = v; }
    void setMax(float v) { maxValue = v; }
    float getMin() const { return minValue; }
    float getMax() const { return maxValue; }
    float getRange() const { return maxValue - minValue; }
    void setDefaultValue(float v) { defaultValue = v; }
    float getDefaultValue() const { return defaultValue; }

    void setTag(int32_t t) { tag = t; }
    int32_t getTag() const { return tag; }
    void setListener(IControlListener* l) { listener = l; }
    IControlListener* getListener() const { return listener; }

    // The gesture toward the listener. Nested begins are counted, so only the
    // outermost pair reaches it.
    void beginEdit();
    void endEdit();
    bool isEditing() const { return editDepth > 0; }
    // Tells the listener the value moved; called by the control's own gestures.
    virtual void valueChanged();

    // Colours most controls draw with.
    void setBackColor(const CColor& c) { backColor = c; }
    void setFrameColor(const CColor& c) { frameColor = c; }
    void setValueColor(const CColor& c) { valueColor = c; }
    const CColor& getBackColor() const { return backColor; }
    const CColor& getFrameColor() const { return frameColor; }
    const CColor& getValueColor() const { return valueColor; }

protected:
    float value = 0.f;
    float minValue = 0.f;
    float maxValue = 1.f;
    float defaultValue = 0.5f;
    CColor backColor{30, 36, 40, 255};
    CColor frameColor{72, 86, 90, 255};
    CColor valueColor{248, 101, 29, 255};

private:
    IControlListener* listener;
    int32_t tag;
    int editDepth = 0;
};

}  // namespace VSTGUI
