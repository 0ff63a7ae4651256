#include "tests/platform/gui_support/editor_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gui/cairo/cairo_context.h"
#include "platform/gui/controls/param_display.h"

namespace zantrel::test {

using namespace VSTGUI;

namespace {

void collect(CViewContainer& container, CPoint offset, std::vector<std::pair<CView*, CRect>>& out) {
    for (CView* child : container.getChildren()) {
        CRect r = child->getViewSize();
        r.offset(offset);
        out.emplace_back(child, r);
        if (auto* inner = dynamic_cast<CViewContainer*>(child)) collect(*inner, r.getTopLeft(), out);
    }
}

bool inside(const CRect& outer, const CRect& r) {
    return r.left >= outer.left && r.top >= outer.top && r.right <= outer.right && r.bottom <= outer.bottom;
}

// What a display may show: its title, its entries, or its text over its range.
std::vector<std::string> textsOf(CParamDisplay& display) {
    if (auto* menu = dynamic_cast<COptionMenu*>(&display)) return menu->getEntries();
    if (dynamic_cast<CTextLabel*>(&display) != nullptr) return {display.getDisplayText()};
    const float kept = display.getValue();
    std::vector<std::string> texts;
    for (float value : {0.0f, 0.004f, 0.5f, 0.9999f, 1.0f}) {
        display.setValue(display.getMin() + value * display.getRange());
        texts.push_back(display.getDisplayText());
    }
    display.setValue(kept);
    return texts;
}

}  // namespace

std::vector<std::pair<CView*, CRect>> viewsWithRects(CViewContainer& root) {
    std::vector<std::pair<CView*, CRect>> out;
    collect(root, {}, out);
    return out;
}

void expectTidyLayout(CFrame& frame, const std::function<bool(CView*)>& drawnOver) {
    const auto all = viewsWithRects(frame);
    const CRect bounds = frame.getViewSize();
    auto skip = [&](CView* v) { return dynamic_cast<CViewContainer*>(v) != nullptr || (drawnOver && drawnOver(v)); };
    CairoImage scratch(4, 4);
    auto measure = scratch.createContext();
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& [v, r] = all[i];
        if (skip(v)) continue;
        EXPECT_TRUE(inside(bounds, r)) << "view " << i << " leaves the editor";
        for (size_t j = i + 1; j < all.size(); ++j) {
            if (skip(all[j].first)) continue;
            EXPECT_FALSE(r.rectOverlap(all[j].second)) << "views " << i << " and " << j << " overlap";
        }
        auto* display = dynamic_cast<CParamDisplay*>(v);
        if (display == nullptr) continue;
        measure->setFont(const_cast<CFontDesc*>(&display->getFont()));
        const double room = r.getWidth() - 8 - (dynamic_cast<COptionMenu*>(v) != nullptr ? 16 : 0);
        for (const std::string& text : textsOf(*display)) {
            EXPECT_LE(measure->getStringWidth(text.c_str()), room) << "\"" << text << "\" is clipped";
        }
    }
}

void expectControlsFollowTheHost(VST3Editor& editor, Steinberg::Vst::EditController& controller) {
    for (const auto& [v, r] : viewsWithRects(*editor.getFrame())) {
        auto* control = dynamic_cast<CControl*>(v);
        if (control == nullptr || control->getTag() < 0 || dynamic_cast<CTextLabel*>(v) != nullptr) continue;
        const auto id = static_cast<Steinberg::Vst::ParamID>(control->getTag());
        const Steinberg::Vst::ParameterInfo& info = controller.getParameterObject(id)->getInfo();
        const double target = info.stepCount > 0 ? 1.0 : 0.25;
        controller.setParamNormalized(id, target);
        editor.idle();
        if (auto* menu = dynamic_cast<COptionMenu*>(v)) {
            EXPECT_EQ(menu->getCurrentIndex(), info.stepCount) << "tag " << id;
        } else {
            EXPECT_FLOAT_EQ(control->getValueNormalized(), static_cast<float>(target)) << "tag " << id;
        }
    }
}

}  // namespace zantrel::test
