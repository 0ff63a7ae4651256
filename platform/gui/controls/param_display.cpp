/*
 * Draws the text controls and runs the option menu's popup list. CParamDisplay formats its value
 * through an optional function, or else with two decimals. CTextLabel and COptionMenu replace that
 * text with a title or the chosen entry. A press on an option menu places an OptionMenuPopup just
 * below it as the frame's modal view. Any press on the popup closes it, and a press inside also
 * picks the row under the pointer through selectEntry, which sends one begin, change and end.
 */
#include "platform/gui/controls/param_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/gui/lib/frame.h"

namespace VSTGUI {

namespace {

constexpr double kEntryHeight = 20.0;

// The list an option menu opens over the frame, in frame coordinates.
class OptionMenuPopup : public CView {
public:
    OptionMenuPopup(const CRect& size, COptionMenu* menu) : CView(size), menu(menu) {}

    void draw(CDrawContext* context) override {
        const CRect& r = getViewSize();
        context->setFillColor({24, 29, 32, 250});
        context->drawRect(r, kDrawFilled);
        context->setFrameColor(menu->getValueColor());
        context->setLineWidth(1);
        context->drawRect(r, kDrawStroked);
        context->setFont(kNormalFontSmall);
        const auto& entries = menu->getEntries();
        for (size_t i = 0; i < entries.size(); ++i) {
            // Entry i takes the band from top + 20i to top + 20(i + 1), which matches the row
            // picked in onMouseDown.
            const CRect row(r.left, r.top + kEntryHeight * static_cast<double>(i), r.right,
                            r.top + kEntryHeight * static_cast<double>(i + 1));
            // The highlighted row is the menu's current index, drawn with dark text on the value
            // colour.
            const bool current = static_cast<int32_t>(i) == menu->getCurrentIndex();
            if (current) {
                context->setFillColor(menu->getValueColor());
                context->drawRect(row, kDrawFilled);
            }
            context->setFontColor(current ? CColor{20, 20, 20, 255} : menu->getFontColor());
            context->drawString(entries[i].c_str(), CRect(row.left + 8, row.top, row.right - 4, row.bottom), kLeftText);
        }
    }

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState&) override {
        const CRect& r = getViewSize();
        COptionMenu* owner = menu;
        CFrame* frame = getFrame();
        if (r.pointInside(where)) {
            // The row comes from the vertical offset: a press 45 points below the top gives
            // floor(2.25) = row 2. selectEntry ignores rows past the end.
            const auto index = static_cast<int32_t>(std::floor((where.y - r.top) / kEntryHeight));
            if (frame != nullptr) frame->setModalView(nullptr);  // this view is deleted later, not now
            owner->selectEntry(index);
        } else if (frame != nullptr) {
            frame->setModalView(nullptr);
        }
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }

    COptionMenu* menu;
};

}  // namespace

CParamDisplay::CParamDisplay(const CRect& size, int32_t tag) : CControl(size, nullptr, tag) {
    // A plain display takes no mouse input; COptionMenu turns it back on.
    setMouseEnabled(false);
}

std::string CParamDisplay::getDisplayText() const {
    std::string text;
    // When there is no function, or the function returns false, the value is shown with two
    // decimals, so 0.5 reads "0.50".
    if (toString && toString(getValue(), text)) return text;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(getValue()));
    return buffer;
}

void CParamDisplay::drawText(CDrawContext* context, const std::string& text, const CRect& area) {
    context->setFont(const_cast<CFontDesc*>(&font));
    context->setFontColor(fontColor);
    CRect inner = area;
    // Text gets 4 points of padding on the left and right.
    inner.inset(4, 0);
    context->drawString(text.c_str(), inner, align);
}

void CParamDisplay::draw(CDrawContext* context) {
    const CRect& r = getViewSize();
    if (r.isEmpty()) return;
    // A colour with zero alpha skips its fill or outline even when that part is enabled.
    if (drawBack && backColor.alpha > 0) {
        context->setFillColor(backColor);
        context->drawRect(r, kDrawFilled);
    }
    if (drawFrame && frameColor.alpha > 0) {
        context->setFrameColor(frameColor);
        context->setLineWidth(1);
        context->drawRect(r, kDrawStroked);
    }
    drawText(context, getDisplayText(), r);
}

CTextLabel::CTextLabel(const CRect& size, std::string title) : CParamDisplay(size), title(std::move(title)) {
    // Labels draw only their text, with no background or frame.
    setDrawBack(false);
    setDrawFrame(false);
}

void CTextLabel::setText(std::string text) {
    title = std::move(text);
    invalid();
}

COptionMenu::COptionMenu(const CRect& size, IControlListener* listener, int32_t tag) : CParamDisplay(size, tag) {
    setListener(listener);
    setMouseEnabled(true);
}

void COptionMenu::setEntries(std::vector<std::string> list) {
    entries = std::move(list);
    setMin(0);
    // Three entries give the range 0..2; an empty list gives 0..0.
    setMax(entries.empty() ? 0.f : static_cast<float>(entries.size() - 1));
    invalid();
}

// Rounds to the nearest index, so a value of 1.4 above min selects entry 1.
int32_t COptionMenu::getCurrentIndex() const { return static_cast<int32_t>(std::lround(getValue() - getMin())); }

std::string COptionMenu::getDisplayText() const {
    const int32_t index = getCurrentIndex();
    // An index outside the entries falls back to the numeric text.
    if (index >= 0 && index < static_cast<int32_t>(entries.size())) return entries[static_cast<size_t>(index)];
    return CParamDisplay::getDisplayText();
}

void COptionMenu::draw(CDrawContext* context) {
    CParamDisplay::draw(context);
    const CRect& r = getViewSize();
    // The drop-down arrow is drawn only when the view is at least 20 wide and 8 high.
    if (r.getWidth() < 20 || r.getHeight() < 8) return;
    const double cx = r.right - 10;
    const double cy = r.getCenter().y;
    context->setFillColor(getValueColor());
    context->drawPolygon({{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 3}}, kDrawFilled);
}

bool COptionMenu::isPopupOpen() const {
    CFrame* frame = getFrame();
    auto* popup = frame != nullptr ? dynamic_cast<OptionMenuPopup*>(frame->getModalView()) : nullptr;
    // The list counts as open only when the frame's modal view is a popup whose menu is this one.
    return popup != nullptr && popup->menu == this;
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const CButtonState& buttons) {
    CFrame* frame = getFrame();
    if (!buttons.isLeftButton() || frame == nullptr || entries.empty()) return kMouseEventNotHandled;
    const CRect& r = getViewSize();
    // The popup's top-left is the menu's bottom-left in frame coordinates, so the list opens just
    // below the menu.
    const CPoint topLeft = localToFrame(CPoint(r.left, r.bottom));
    const double height = kEntryHeight * static_cast<double>(entries.size());
    const CRect frameSize = frame->getViewSize();
    // The list is at least 60 points wide and 20 points high per entry.
    CRect list(topLeft.x, topLeft.y, topLeft.x + std::max(r.getWidth(), 60.0), topLeft.y + height);
    // A list that runs past the frame's bottom is moved up so it ends there, but never above the
    // frame's top. In a frame spanning 0..300, a menu bottom at 250 with 5 entries (100 high) puts
    // the list at 200..300.
    if (list.bottom > frameSize.bottom) list.offset(0, std::max(frameSize.top, frameSize.bottom - height) - list.top);
    if (list.right > frameSize.right) list.offset(frameSize.right - list.right, 0);
    // Opening the list starts no gesture; the gesture happens only when an entry is picked.
    frame->setModalView(new OptionMenuPopup(list, this));
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void COptionMenu::selectEntry(int32_t index) {
    // An index outside the entries is ignored, and no gesture is sent.
    if (index < 0 || index >= static_cast<int32_t>(entries.size())) return;
    beginEdit();
    setValue(getMin() + static_cast<float>(index));
    valueChanged();
    endEdit();
}

}  // namespace VSTGUI
