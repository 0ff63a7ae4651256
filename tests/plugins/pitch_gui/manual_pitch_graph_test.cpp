// The manual pitch lane through the recording context and the mouse: the
// grid, set and "Auto" slots and the playhead written out from the lane's
// geometry; single clicks at the grid's edges and in its margins; strokes
// that skip slots, turn back, leave the grid, or use the right button; and a
// view too low for a grid.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plugins/pitch/manual_pitch_graph.h"
#include "tests/platform/gui_support/view_pictures.h"
#include "tests/plugins/pitch_support/pitch_test_controller.h"
#include "tests/support/draw_call.h"
#include "tests/support/edit_gestures.h"
#include "tests/support/numbers.h"

namespace zantrel::test::manual_pitch_graph_test {
namespace {

using namespace VSTGUI;
using Steinberg::Vst::ParamID;

constexpr ParamID kManualPitch = 29, kPlayhead = 62;
constexpr ParamID slotId(int slot) { return 30 + static_cast<ParamID>(slot); }
double noteValue(int note) { return (note - 35) / 61.0; }

// A grid of 640 x 300 points at (52, 28): slots 20 points wide, 5 points a semitone.
const CRect kRect{10, 20, 702, 336};
constexpr double GX = 52, GY = 28, GW = 640, GH = 300;
double yOf(int note) { return GY + 5.0 * (96 - note); }
double xOf(int slot) { return GX + 20.0 * slot; }

struct Bar {
    int slot;
    int note;
};

std::vector<DrawCall> expectedCalls(const std::vector<Bar>& bars, double playhead) {
    std::vector<DrawCall> out = {call("setFillColor", {16, 20, 22, 255}), call("drawRect", {10, 20, 702, 336}, "filled"),
                                 call("setFont", {11, 0}, "DejaVu Sans"), call("setFrameColor", {48, 68, 69, 255}),
                                 call("setFontColor", {168, 184, 182, 255})};
    const double labelY[] = {332, 272, 212, 152, 92, 32};  // C2 .. C7, the lowest held above the bottom
    for (int octave = 2; octave <= 7; ++octave) {
        const double y = yOf(12 * (octave + 1));
        out.push_back(call("drawLine", {GX, y, GX + GW, y}));
        out.push_back(call("drawString", {17, labelY[octave - 2]}, "C" + std::to_string(octave)));
    }
    out.push_back(call("setFrameColor", {32, 47, 49, 255}));
    out.push_back(call("setFillColor", {244, 107, 53, 255}));
    for (int k = 0; k < 32; ++k) {
        out.push_back(call("drawLine", {xOf(k), GY, xOf(k), GY + GH}));
        for (const Bar& bar : bars) {
            if (bar.slot == k) out.push_back(call("drawRect", {xOf(k) + 1, yOf(bar.note) - 3, xOf(k) + 18, yOf(bar.note) + 3}, "filled"));
        }
    }
    out.push_back(call("setLineWidth", {2}));
    out.push_back(call("setFrameColor", {98, 219, 201, 255}));
    out.push_back(call("drawLine", {GX + playhead * GW, GY, GX + playhead * GW, GY + GH}));
    return out;
}

struct Lane {
    explicit Lane(const CRect& rect = kRect) : view(rect, host.controller) {}
    void set(ParamID id, double v) { host.controller->setParamNormalized(id, v); }
    std::vector<EditGesture> gestures() {
        auto out = editGestures(*host.handler);
        host.handler->clear();
        return out;
    }
    CMouseEventResult down(CPoint p, int32_t buttons = kLButton) { return view.onMouseDown(p, buttons); }
    CMouseEventResult move(CPoint p, int32_t buttons = kLButton) { return view.onMouseMoved(p, buttons); }
    CMouseEventResult up(CPoint p, int32_t buttons = kLButton) { return view.onMouseUp(p, buttons); }
    PitchViewHost host;
    ManualPitchGraph view;
};

// ---------------------------------------------------------------------------
// Drawing

struct DrawCase {
    const char* name;
    std::vector<std::pair<ParamID, double>> values;
    std::vector<std::pair<ParamID, double>> forced;  // left on the controller as a host could
    std::vector<Bar> bars;
    double playhead;  // where the line must be, 0..1 of the grid
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

const DrawCase kDrawCases[] = {
    {"AllAuto", {}, {}, {}, 0.0},
    // 0.001 is still "Auto"; just above it is C2; 1 is C7, its bar centred on the top line.
    {"SetAndAutoSlots",
     {{slotId(0), 1.0}, {slotId(1), 0.001}, {slotId(2), 0.0011}, {slotId(5), 25.0 / 61}, {slotId(31), 31.0 / 61},
      {kPlayhead, 0.5 / 32}},
     {},
     {{0, 96}, {2, 36}, {5, 60}, {31, 66}},
     0.5 / 32},
    {"PlayheadInTheLastSlot", {{slotId(30), noteValue(72)}, {kPlayhead, 31.5 / 32}}, {}, {{30, 72}}, 31.5 / 32},
    {"PlayheadAtTheEnd", {{kPlayhead, 1.0}}, {}, {}, 1.0},
    {"ValuesThatAreNotNumbersReadAsZero", {{slotId(4), noteValue(50)}}, {{slotId(3), kNaN}, {kPlayhead, kNaN}}, {{4, 50}}, 0.0},
    {"ValuesOutOfRangeAreClamped", {}, {{slotId(4), 7.0}, {slotId(6), -0.5}, {kPlayhead, 1.5}}, {{4, 96}}, 1.0},
};

class ManualLaneDrawing : public testing::TestWithParam<DrawCase> {};

TEST_P(ManualLaneDrawing, ShowsTheGridTheSetSlotsAndThePlayhead) {
    const DrawCase& c = GetParam();
    Lane lane;
    for (const auto& [id, v] : c.values) lane.set(id, v);
    for (const auto& [id, v] : c.forced) lane.host.controller->force(id, v);
    EXPECT_EQ(firstCallDifference(recordView(lane.view), expectedCalls(c.bars, c.playhead)), "");
}

INSTANTIATE_TEST_SUITE_P(Lanes, ManualLaneDrawing, testing::ValuesIn(kDrawCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ManualLaneDrawingGeometry, WrittenOutByHand) {
    Lane lane;
    lane.set(slotId(5), 25.0 / 61);  // C4
    const auto rows = recordViewRows(lane.view);
    auto has = [&](const std::string& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    EXPECT_TRUE(has(drawRow("drawLine", {52, 208, 692, 208}))) << "the C4 line";
    EXPECT_TRUE(has(drawRow("drawString", {17, 212}, "C4")));
    EXPECT_TRUE(has(drawRow("drawRect", {153, 205, 170, 211}, "filled"))) << "slot 6 holding C4";
    EXPECT_TRUE(has(drawRow("drawLine", {672, 28, 672, 328}))) << "the last slot's line";
}

TEST(ManualLaneDrawingGeometry, AViewTooSmallForAGridDrawsOnlyNumbers) {
    for (const CRect& rect : {CRect(0, 0, 52, 16), CRect(5, 5, 20, 10), CRect()}) {
        Lane lane(rect);
        lane.set(slotId(0), 1.0);
        for (const DrawCall& c : recordView(lane.view)) {
            for (double v : c.values) EXPECT_TRUE(std::isfinite(v)) << c.toString();
        }
    }
}

// ---------------------------------------------------------------------------
// Clicks

struct ClickCase {
    const char* name;
    CPoint where;
    int32_t buttons;
    std::vector<EditGesture> gestures;
    CMouseEventResult result = kMouseEventHandled;
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

const ClickCase kClickCases[] = {
    {"TopEdgeIsC7", {117, 28}, kLButton, {{kManualPitch, 1}, {slotId(3), 1.0}}},
    {"BottomEdgeIsC2", {117, 328}, kLButton, {{kManualPitch, 1}, {slotId(3), 1.0 / 61}}},
    {"HalfwayIsFSharp4", {117, 178}, kLButton, {{kManualPitch, 1}, {slotId(3), 31.0 / 61}}},
    // Half a semitone rounds away from zero: 95.5 to C7, 94.5 to B6.
    {"HalfSemitoneRoundsUp", {117, 30.5}, kLButton, {{kManualPitch, 1}, {slotId(3), 1.0}}},
    {"NextHalfSemitoneRoundsUp", {117, 35.5}, kLButton, {{kManualPitch, 1}, {slotId(3), 60.0 / 61}}},
    {"SlotStartsAtItsLine", {112, 178}, kLButton, {{kManualPitch, 1}, {slotId(3), 31.0 / 61}}},
    {"LastSlot", {691.9, 178}, kLButton, {{kManualPitch, 1}, {slotId(31), 31.0 / 61}}},
    {"RightClickSetsAutoAndLeavesManualPitch", {117, 178}, kRButton, {{slotId(3), 0.0}}},
    {"LeftMargin", {51.9, 178}, kLButton, {}},
    {"RightEdgeOfTheGrid", {692, 178}, kLButton, {}},
    {"AboveTheGrid", {117, 27.9}, kLButton, {}},
    {"BelowTheGrid", {117, 328.1}, kLButton, {}},
    {"MiddleButton", {117, 178}, kMButton, {}, kMouseEventNotHandled},
};

class ManualLaneClick : public testing::TestWithParam<ClickCase> {};

TEST_P(ManualLaneClick, WritesTheSlotUnderThePointer) {
    const ClickCase& c = GetParam();
    Lane lane;
    EXPECT_EQ(lane.down(c.where, c.buttons), c.result);
    EXPECT_EQ(lane.gestures(), c.gestures);
    for (const EditGesture& g : c.gestures) EXPECT_EQ(lane.host.controller->getParamNormalized(g.id), g.value);
    EXPECT_EQ(lane.up(c.where, c.buttons), kMouseEventHandled);
    EXPECT_FALSE(lane.view.isDragging());
    EXPECT_EQ(lane.view.getLastSlot(), -1);
}

INSTANTIATE_TEST_SUITE_P(Points, ManualLaneClick, testing::ValuesIn(kClickCases),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<EditGesture> slotsWith(int from, int to, double value) {
    std::vector<EditGesture> out = {{kManualPitch, 1}};
    for (int s = from; s <= to; ++s) out.push_back({slotId(s), value});
    return out;
}

// A stroke that jumps from slot 3 to slot 7 writes 3 to 7; back to slot 5 it
// writes 5 to 7 again, each time with the note under the pointer.
TEST(ManualLaneStroke, FillsTheSlotsBetweenTwoPoints) {
    Lane lane;
    lane.down({121, 178});
    EXPECT_EQ(lane.gestures(), slotsWith(3, 3, 31.0 / 61));
    EXPECT_EQ(lane.move({201, 148}), kMouseEventHandled);
    EXPECT_EQ(lane.gestures(), slotsWith(3, 7, noteValue(72)));
    lane.move({161, 148});
    EXPECT_EQ(lane.gestures(), slotsWith(5, 7, noteValue(72)));
    lane.up({161, 148});
    EXPECT_EQ(lane.move({300, 148}), kMouseEventNotHandled) << "no stroke after the release";
    EXPECT_TRUE(lane.gestures().empty());
}

// Off the grid the stroke writes nothing but goes on; back on it, the slots
// since the last one written are filled.
TEST(ManualLaneStroke, ContinuesAcrossAnExcursionOffTheGrid) {
    Lane lane;
    lane.down({121, 178});
    lane.gestures();
    EXPECT_EQ(lane.move({121, 10}), kMouseEventHandled);
    EXPECT_EQ(lane.move({30, 178}), kMouseEventHandled);
    EXPECT_TRUE(lane.gestures().empty());
    lane.move({265, 208});
    EXPECT_EQ(lane.gestures(), slotsWith(3, 10, noteValue(60)));
}

TEST(ManualLaneStroke, RightButtonWritesOneSlotAndDoesNotDrag) {
    Lane lane;
    lane.set(kManualPitch, 1.0);
    lane.down({121, 178}, kRButton);
    EXPECT_EQ(lane.gestures(), (std::vector<EditGesture>{{slotId(3), 0.0}}));
    EXPECT_EQ(lane.move({201, 178}, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(lane.move({201, 178}, kLButton), kMouseEventNotHandled) << "a right press starts no stroke";
    EXPECT_TRUE(lane.gestures().empty());
    EXPECT_EQ(lane.host.controller->getParamNormalized(kManualPitch), 1.0);
}

TEST(ManualLaneStroke, MovesWithoutTheLeftButtonPaintNothing) {
    Lane lane;
    EXPECT_EQ(lane.move({121, 178}), kMouseEventNotHandled) << "no stroke yet";
    lane.down({121, 178});
    lane.gestures();
    EXPECT_EQ(lane.move({201, 178}, 0), kMouseEventNotHandled);
    EXPECT_TRUE(lane.gestures().empty());
    EXPECT_EQ(lane.view.onMouseCancel(), kMouseEventHandled);
    EXPECT_FALSE(lane.view.isDragging());
}

// A view 16 points high has a grid of no height, and lower views a negative
// one: no click writes anything there (no note is worked out of 0 / 0).
TEST(ManualLaneStroke, AViewWithoutGridHeightWritesNothing) {
    for (const CRect& rect : {CRect(0, 0, 300, 16), CRect(0, 0, 300, 10)}) {
        Lane lane(rect);
        for (const CPoint p : {CPoint(100, 8), CPoint(100, 3), CPoint(100, 0)}) {
            EXPECT_EQ(lane.down(p), kMouseEventHandled);
            lane.move(CPoint(200, p.y));
            lane.up(p);
        }
        EXPECT_TRUE(lane.host.handler->edits().empty());
    }
}

}  // namespace
}  // namespace zantrel::test::manual_pitch_graph_test
