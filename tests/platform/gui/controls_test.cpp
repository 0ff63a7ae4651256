// The standard controls' gestures: one begin, the value changes, one end,
// whatever the control; and what each shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/controls/knob.h"
#include "platform/gui/controls/param_display.h"
#include "platform/gui/lib/frame.h"
#include "platform/gui/lib/recording_context.h"

namespace VSTGUI {
namespace {

class Listener : public IControlListener {
public:
    // std::to_string prints floats with six decimals. change() builds the same text, so log
    // comparisons are exact.
    void valueChanged(CControl* c) override { log.push_back("change " + std::to_string(c->getValue())); }
    void controlBeginEdit(CControl*) override { log.push_back("begin"); }
    void controlEndEdit(CControl*) override { log.push_back("end"); }
    std::vector<std::string> log;
};

std::string change(float v) { return "change " + std::to_string(v); }

struct Bench {
    Listener listener;
    CFrame frame{CRect(0, 0, 400, 300)};
    template <typename C>
    C* add(C* control) {
        control->setListener(&listener);
        frame.addView(control);
        frame.open();
        return control;
    }
};

TEST(Controls, KnobDragsVerticallyAndFinerWithShift) {
    Bench bench;
    auto* knob = bench.add(new CKnob(CRect(100, 100, 150, 150)));
    knob->setValue(0.5f);
    bench.frame.mouseDown(CPoint(125, 125), kLButton);
    bench.frame.mouseMoved(CPoint(125, 95), kLButton);           // 30 up: +0.2
    bench.frame.mouseMoved(CPoint(125, 95), kLButton);           // no move, no change
    bench.frame.mouseMoved(CPoint(125, 400), kLButton | kShift);  // 275 down, a tenth: -0.1833
    bench.frame.mouseUp(CPoint(125, 400), kLButton);
    // The shift move is measured from the press point, not from the previous move. From 0.5 at y =
    // 125, 275 points down at a tenth of 1/150 per point gives 0.5 − 0.1833.
    EXPECT_EQ(bench.listener.log, (std::vector<std::string>{"begin", change(0.7f), change(0.5f - 0.275f / 1.5f * 1.0f), "end"}));

    bench.listener.log.clear();
    knob->setDefaultValue(0.25f);
    // A double click sets the default value as a full begin, change and end gesture.
    bench.frame.mouseDown(CPoint(125, 125), kLButton | kDoubleClick);
    EXPECT_EQ(bench.listener.log, (std::vector<std::string>{"begin", change(0.25f), "end"}));
    bench.listener.log.clear();
    knob->setValue(0.9f);
    EXPECT_TRUE(bench.listener.log.empty()) << "values set from outside tell nobody";
    // The right button starts no gesture.
    EXPECT_EQ(bench.frame.mouseDown(CPoint(125, 125), kRButton), kMouseEventNotHandled);
}

TEST(Controls, KnobDrawsItsArcForTheValue) {
    CKnob knob(CRect(0, 0, 50, 50));
    knob.setValue(0.5f);
    RecordingDrawContext context;
    knob.draw(&context);
    const auto arcs = context.callsNamed({"drawArc"});
    ASSERT_EQ(arcs.size(), 2u);
    // Both arcs use the bounds inset by 3 and start at 135 degrees. The first spans the full 270
    // degrees to 405, and the value arc stops halfway, at 270, for 0.5.
    EXPECT_EQ(arcs[0].values, (std::vector<double>{3, 3, 47, 47, 135, 405}));
    EXPECT_EQ(arcs[1].values, (std::vector<double>{3, 3, 47, 47, 135, 270}));
}

TEST(Controls, SliderJumpsToTheClickAndFollowsTheDrag) {
    Bench bench;
    auto* slider = bench.add(new CSlider(CRect(0, 0, 120, 20)));
    bench.frame.mouseDown(CPoint(60, 10), kLButton);  // the middle of the 100-point travel
    bench.frame.mouseMoved(CPoint(200, 10), kLButton);
    bench.frame.mouseUp(CPoint(200, 10), kLButton);
    // The drag past the end clamps the value at 1.
    EXPECT_EQ(bench.listener.log, (std::vector<std::string>{"begin", change(0.5f), change(1.f), "end"}));
    EXPECT_TRUE(slider->isHorizontal());
}

TEST(Controls, OnOffButtonTogglesInOneGesture) {
    Bench bench;
    auto* button = bench.add(new COnOffButton(CRect(10, 10, 60, 30)));
    bench.frame.mouseDown(CPoint(20, 20), kLButton);
    bench.frame.mouseUp(CPoint(20, 20), kLButton);
    bench.frame.mouseDown(CPoint(20, 20), kLButton);
    // The second press has no mouseUp, yet its end is already logged: the whole toggle happens on
    // the press.
    EXPECT_EQ(bench.listener.log, (std::vector<std::string>{"begin", change(1.f), "end", "begin", change(0.f), "end"}));
    EXPECT_FALSE(button->isOn());
}

TEST(Controls, OptionMenuOpensAListOverTheFrameAndPicksAnEntry) {
    Bench bench;
    auto* menu = bench.add(new COptionMenu(CRect(50, 250, 150, 275)));
    menu->setEntries({"Chromatic", "Major", "Minor"});
    EXPECT_EQ(menu->getMax(), 2.f);
    EXPECT_EQ(menu->getDisplayText(), "Chromatic");
    bench.frame.mouseDown(CPoint(60, 260), kLButton);
    ASSERT_TRUE(menu->isPopupOpen());
    const CRect list = bench.frame.getModalView()->getViewSize();
    // The list would reach past the frame's 300-point height from its menu at y = 250, so it is
    // shifted up.
    EXPECT_EQ(list.bottom, 300) << "moved up to stay inside the frame";
    bench.frame.mouseDown(CPoint(list.left + 5, list.top + 45), kLButton);  // the third row
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_EQ(bench.listener.log, (std::vector<std::string>{"begin", change(2.f), "end"}));
    EXPECT_EQ(menu->getDisplayText(), "Minor");

    bench.frame.mouseDown(CPoint(60, 260), kLButton);
    bench.frame.mouseDown(CPoint(390, 10), kLButton);  // outside the list: closes, picks nothing
    EXPECT_FALSE(menu->isPopupOpen());
    // Only the three entries from the first pick remain, so the outside click logged nothing.
    EXPECT_EQ(bench.listener.log.size(), 3u);
}

TEST(Controls, ParamDisplayShowsTheTextItIsGivenAndLabelsTheirTitle) {
    CParamDisplay display(CRect(0, 0, 100, 20));
    display.setValue(0.25f);
    // Without a function, the display shows the value as plain text.
    EXPECT_EQ(display.getDisplayText(), "0.25");
    display.setValueToStringFunction([](float v, std::string& text) {
        text = std::to_string(static_cast<int>(v * 100)) + " %";
        return true;
    });
    // Once set, the function replaces the default text: 0.25 becomes "25 %".
    EXPECT_EQ(display.getDisplayText(), "25 %");
    EXPECT_FALSE(display.getMouseEnabled()) << "a display takes no input";
    CTextLabel label(CRect(0, 0, 100, 20), "DECAY");
    EXPECT_EQ(label.getDisplayText(), "DECAY");
    RecordingDrawContext context;
    label.draw(&context);
    const auto strings = context.callsNamed({"drawString"});
    ASSERT_EQ(strings.size(), 1u);
    EXPECT_EQ(strings[0].text, "DECAY");
}

}  // namespace
}  // namespace VSTGUI
