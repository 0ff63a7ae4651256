#pragma once
// Text controls: CParamDisplay shows its value as text (through a function
// the editor gives it, e.g. the controller's value text), CTextLabel a fixed
// title, and COptionMenu one of a list of entries, chosen from a list it
// opens over the frame.

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/controls/control.h"

namespace VSTGUI {

class CParamDisplay : public CControl {
public:
    // Writes the text for a value; false leaves the default "%.2f" text.
    using ValueToString = std::function<bool(float value, std::string& text)>;

    CParamDisplay(const CRect& size, int32_t tag = -1);

    void draw(CDrawContext* context) override;
    virtual std::string getDisplayText() const;

    void setValueToStringFunction(ValueToString f) { toString = std::move(f); }
    void setFont(const CFontDesc& f) { font = f; }
    const CFontDesc& getFont() const { return font; }
    void setFontColor(const CColor& c) { fontColor = c; }
    const CColor& getFontColor() const { return fontColor; }
    void setHoriAlign(CHoriTxtAlign a) { align = a; }
    CHoriTxtAlign getHoriAlign() const { return align; }
    // Style: draw the background and the frame or not.
    void setDrawBack(bool b) { drawBack = b; }
    void setDrawFrame(bool b) { drawFrame = b; }

protected:
    void drawText(CDrawContext* context, const std::string& text, const CRect& area);

private:
    ValueToString toString;
    CFontDesc font = *kNormalFont;
    CColor fontColor{236, 229, 222, 255};
    CHoriTxtAlign align = kCenterText;
    bool drawBack = true;
    bool drawFrame = true;
};

class CTextLabel : public CParamDisplay {
public:
    CTextLabel(const CRect& size, std::string title = {});

    void setText(std::string text);
    const std::string& getText() const { return title; }
    std::string getDisplayText() const override { return title; }

private:
    std::string title;
};

class COptionMenu : public CParamDisplay {
public:
    COptionMenu(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1);

    // Replaces the entries; the value range becomes 0 .. count - 1.
    void setEntries(std::vector<std::string> entries);
    const std::vector<std::string>& getEntries() const { return entries; }
    int32_t getCurrentIndex() const;
    std::string getDisplayText() const override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    // Picks an entry as the user does: one begin, change, end.
    void selectEntry(int32_t index);
    // Whether its list is open over the frame.
    bool isPopupOpen() const;

private:
    std::vector<std::string> entries;
};

}  // namespace VSTGUI
