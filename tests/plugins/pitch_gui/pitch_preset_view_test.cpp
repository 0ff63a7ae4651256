// The preset panel through the recording context and the mouse: the header
// for every preset and for "Custom", the open list with the current row,
// the header's and the rows' hit bands, what a preset edits (only what
// differs, then Manual pitch off), a value that is not a number, and, in a
// frame, which clicks reach the views beneath and what each idle tick redraws.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/lib/frame.h"
#include "plugins/pitch/pitch_params.h"
#include "plugins/pitch/pitch_preset_view.h"
#include "plugins/pitch/pitch_presets.h"
#include "tests/platform/gui_support/view_pictures.h"
#include "tests/plugins/pitch_support/pitch_test_controller.h"
#include "tests/support/draw_call.h"
#include "tests/support/edit_gestures.h"
#include "tests/support/numbers.h"

namespace zantrel::test {
namespace {

using namespace VSTGUI;
using Steinberg::Vst::ParamID;

// These are the parameter tags the panel reads and writes; kManualPitch is the same tag the
// editor's button edits.
constexpr ParamID kRetune = 2, kFlex = 3, kMix = 5, kHumanize = 13, kVibrato = 27, kFormant = 28, kManualPitch = 29;
// The panel is given the whole editor rectangle, which is why the open-list dimming spans 0, 0,
// 1080, 720.
const CRect kEditor{0, 0, 1080, 720};

// This is a copy of the factory table kept alongside the tests, checked field by field against
// pitchPresets.
struct PresetTable {
    const char* name;
    const char* description;
    // Retune speed, Flex tune, Humanize, Mix, Formant balance, Vibrato cut/boost
    double values[6];
};

// The factory presets, as the product defines them.
const PresetTable kPresets[] = {
    {"Default", "Balanced starting point", {0.25, 0.15, 0, 1, 0, 0.5}},
    {"Natural", "Gentle correction", {0.48, 0.48, 0.34, 0.9, 0.15, 0.5}},
    {"Smooth Lead", "Steady lead vocal", {0.3, 0.3, 0.25, 1, 0.15, 0.5}},
    {"Tight Lead", "Quick correction", {0.1, 0.08, 0.08, 1, 0.1, 0.5}},
    {"Hard Tune", "Sharp note transitions", {0.01, 0, 0, 1, 0, 0.5}},
    {"Light Blend", "Half-wet pitch blend", {0.65, 0.55, 0.4, 0.5, 0, 0.5}},
};
// The order of these tags matches the columns of PresetTable::values.
constexpr ParamID kPresetIds[6] = {kRetune, kFlex, kHumanize, kMix, kFormant, kVibrato};

// The header rectangle is filled, then stroked; the arrow reads "^" while the list is open and "v"
// while it is closed.
std::vector<DrawCall> header(const std::string& name, bool open) {
    return {call("setFillColor", {25, 37, 39, 255}),     call("drawRect", {690, 54, 1045, 96}, "filled"),
            call("setFrameColor", {98, 219, 201, 255}),  call("drawRect", {690, 54, 1045, 96}, "stroked"),
            call("setFontColor", {242, 242, 239, 255}),  call("drawString", {704, 79}, "PRESET  /  " + name),
            call("drawString", {1021, 79}, open ? "^" : "v")};
}

// A closed panel sets the 12-point font once and then draws only the header.
std::vector<DrawCall> expectedClosed(const std::string& name) {
    std::vector<DrawCall> out = {call("setFont", {12, 0}, "DejaVu Sans")};
    for (DrawCall& c : header(name, false)) out.push_back(c);
    return out;
}

// The list over the dimmed editor, the current row lit, the header again on top.
std::vector<DrawCall> expectedOpen(const std::string& name, int current) {
    std::vector<DrawCall> out = {call("setFont", {12, 0}, "DejaVu Sans")};
    for (DrawCall& c : header(name, true)) out.push_back(c);
    for (DrawCall& c : std::vector<DrawCall>{
             call("setFillColor", {4, 9, 11, 190}), call("drawRect", {0, 0, 1080, 720}, "filled"),
             call("setFillColor", {19, 29, 32, 255}), call("drawRect", {610, 108, 1045, 456}, "filled"),
             call("setFrameColor", {98, 219, 201, 255}), call("drawRect", {610, 108, 1045, 456}, "stroked"),
             call("setFont", {11, 0}, "DejaVu Sans"), call("setFontColor", {98, 219, 201, 255}),
             call("drawString", {626, 136}, "ZANTREL FACTORY PRESETS")}) {
        out.push_back(c);
    }
    // Rows sit 48 points apart: row i is lit from y 154 + 48i to 198 + 48i, its name sits at 172 +
    // 48i and its description at 191 + 48i. For example, row 4 is lit from 346 to 390.
    for (int i = 0; i < 6; ++i) {
        if (i == current) {
            out.push_back(call("setFillColor", {35, 75, 73, 255}));
            out.push_back(call("drawRect", {620, 154.0 + 48 * i, 1035, 198.0 + 48 * i}, "filled"));
        }
        out.push_back(call("setFontColor", {240, 242, 239, 255}));
        out.push_back(call("drawString", {630, 172.0 + 48 * i}, kPresets[i].name));
        out.push_back(call("setFontColor", {171, 190, 188, 255}));
        out.push_back(call("drawString", {630, 191.0 + 48 * i}, kPresets[i].description));
    }
    for (DrawCall& c : header(name, true)) out.push_back(c);  // in the small font still
    return out;
}

// host is declared before view, so it is built first and its controller exists when the
// initialiser list hands it to the view.
struct Panel {
    Panel() : view(kEditor, host.controller) {}
    void set(ParamID id, double v) { host.controller->setParamNormalized(id, v); }
    // setPreset writes all six columns through the host, just as a host would.
    void setPreset(int index) {
        for (int i = 0; i < 6; ++i) set(kPresetIds[i], kPresets[index].values[i]);
    }
    CMouseEventResult click(CPoint p, int32_t buttons = kLButton) { return view.onMouseDown(p, buttons); }
    // Clearing the handler after each read means every call returns only the gestures made since
    // the previous call.
    std::vector<EditGesture> gestures() {
        auto out = editGestures(*host.handler);
        host.handler->clear();
        return out;
    }
    PitchViewHost host;
    PitchPresetView view;
};

TEST(PitchPresetTable, HoldsTheFactoryPresetsAndDefaultIsTheParametersDefaults) {
    ASSERT_EQ(pitchPresets.size(), 6u);
    const ParamID ids[6] = {kRetune, kFlex, kHumanize, kMix, kFormant, kVibrato};
    for (size_t row = 0; row < 6; ++row) {
        EXPECT_STREQ(pitchPresets[row].name, kPresets[row].name);
        EXPECT_STREQ(pitchPresets[row].description, kPresets[row].description);
        for (size_t i = 0; i < 6; ++i) {
            // The library's tag order must match the one the test table assumes, or the value
            // columns would be compared against the wrong parameters.
            EXPECT_EQ(kPitchPresetIds[i], ids[i]);
            EXPECT_EQ(pitchPresets[row].values[i], kPresets[row].values[i]) << kPresets[row].name << " value " << i;
        }
    }
    // The Default row must equal the parameters' defaults, which is why a fresh instance reads
    // "Default".
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(pitchPresets[0].values[i], pitchDefaults[ids[i]]);
}

// ---------------------------------------------------------------------------
// Drawing

TEST(PitchPresetHeader, NamesEachPresetItsValuesMatch) {
    for (int index = 0; index < 6; ++index) {
        // A new Panel on each pass keeps one preset's values from carrying over into the next.
        Panel panel;
        panel.setPreset(index);
        // firstCallDifference returns an empty string when the recorded draw calls match the
        // expected ones exactly.
        EXPECT_EQ(firstCallDifference(recordView(panel.view), expectedClosed(kPresets[index].name)), "")
            << kPresets[index].name;
        EXPECT_EQ(panel.view.currentPreset(), index);
    }
}

// values are set normally, while each tag in notNumbers is forced to NaN through force.
struct CustomCase {
    const char* name;
    std::vector<std::pair<ParamID, double>> values;
    std::vector<ParamID> notNumbers;
    const char* shown;
};

// PrintTo gives gtest the case name to print in place of the struct's raw bytes.
void PrintTo(const CustomCase& c, std::ostream* os) { *os << c.name; }

// 0.254 still matches Default while 0.256 does not, so the header's match tolerance lies between
// 0.004 and 0.006; Manual pitch counts as on from 0.5 upward.
const CustomCase kCustomCases[] = {
    {"FreshInstance", {}, {}, "Default"},
    {"ManualPitchOnIsAlwaysCustom", {{kManualPitch, 1.0}}, {}, "Custom"},
    {"ManualPitchOnWithHardTune", {{kRetune, 0.01}, {kFlex, 0.0}, {kManualPitch, 0.5}}, {}, "Custom"},
    {"ManualPitchJustOff", {{kManualPitch, 0.49}}, {}, "Default"},
    {"WithinTheTolerance", {{kRetune, 0.254}}, {}, "Default"},
    {"BeyondTheTolerance", {{kRetune, 0.256}}, {}, "Custom"},
    {"EachValueCounts", {{kVibrato, 0.51}}, {}, "Custom"},
    {"AValueThatIsNotANumberMatchesNothing", {}, {kMix}, "Custom"},
    // Hard Tune differs from Default in its first two values only.
    {"HardTuneByItsTwoValues", {{kRetune, 0.01}, {kFlex, 0.0}}, {}, "Hard Tune"},
};

class PitchPresetCustom : public testing::TestWithParam<CustomCase> {};

TEST_P(PitchPresetCustom, HeaderShowsThePresetOrCustom) {
    Panel panel;
    for (const auto& [id, v] : GetParam().values) panel.set(id, v);
    for (ParamID id : GetParam().notNumbers) panel.host.controller->force(id, kNaN);
    EXPECT_EQ(firstCallDifference(recordView(panel.view), expectedClosed(GetParam().shown)), "");
}

INSTANTIATE_TEST_SUITE_P(Values, PitchPresetCustom, testing::ValuesIn(kCustomCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PitchPresetList, OpenShowsEveryPresetWithTheCurrentOneLit) {
    struct Case {
        // A preset of -1 means Humanize is set to 0.77, a value no preset has.
        int preset;  // -1: custom values
        bool manual;
        const char* shown;
        int lit;
    };
    for (const Case& c : {Case{0, false, "Default", 0}, Case{4, false, "Hard Tune", 4}, Case{5, false, "Light Blend", 5},
                          Case{-1, false, "Custom", -1}, Case{2, true, "Custom", -1}}) {
        Panel panel;
        if (c.preset >= 0) panel.setPreset(c.preset);
        if (c.preset < 0) panel.set(kHumanize, 0.77);
        if (c.manual) panel.set(kManualPitch, 1.0);
        panel.click({700, 60});
        ASSERT_TRUE(panel.view.isOpen());
        EXPECT_EQ(firstCallDifference(recordView(panel.view), expectedOpen(c.shown, c.lit)), "") << c.shown;
        // A second click on the header closes the list.
        panel.click({700, 60});
        EXPECT_EQ(firstCallDifference(recordView(panel.view), expectedClosed(c.shown)), "")
            << "closed, the normal font and the down arrow return";
    }
}

// ---------------------------------------------------------------------------
// Clicks and edits

TEST(PitchPresetClicks, TheHeaderOpensAndClosesTheList) {
    Panel panel;
    // The header's left and top edges are inclusive.
    EXPECT_EQ(panel.click({690, 54}), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(panel.view.isOpen());
    // Just inside the right and bottom edges still counts as the header.
    EXPECT_EQ(panel.click({1044.9, 95.9}), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(panel.view.isOpen()) << "a header click closes without applying";
    // The right and bottom edges are exclusive.
    panel.click({1045, 60});
    EXPECT_FALSE(panel.view.isOpen()) << "x 1045 is past the header";
    panel.click({700, 96});
    EXPECT_FALSE(panel.view.isOpen()) << "y 96 is below it";
    EXPECT_TRUE(panel.host.handler->edits().empty());
}

struct RowCase {
    const char* name;
    CPoint where;
    int applied;  // -1: none
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

// Rows are hit in 48-point bands from y 154 across the whole panel.
const RowCase kRowCases[] = {
    {"AboveTheFirstRow", {700, 130}, -1},     {"FirstRowCorner", {612, 160}, 0},
    {"FirstRowBandEnd", {900, 201.9}, 0},     {"SecondRowBandStart", {900, 202}, 1},
    {"SmoothLead", {1000, 260}, 2},           {"TightLead", {800, 320}, 3},
    {"HardTune", {1044.9, 380}, 4},           {"LightBlend", {610, 441.9}, 5},
    {"BelowTheLastBand", {700, 442}, -1},     {"BottomOfThePanel", {700, 455.9}, -1},
    {"LeftOfThePanel", {609.9, 160}, -1},     {"RightOfThePanel", {1045, 160}, -1},
    {"ElsewhereInTheEditor", {100, 600}, -1},
};

class PitchPresetRow : public testing::TestWithParam<RowCase> {};

TEST_P(PitchPresetRow, AppliesThePresetOfItsBandAndClosesTheList) {
    const RowCase& c = GetParam();
    Panel panel;
    // With Manual pitch on and Humanize at 0.9, every preset differs from the current values, so
    // each hit must edit something and end with Manual pitch off.
    panel.set(kManualPitch, 1.0);
    panel.set(kHumanize, 0.9);
    panel.click({700, 60});
    // While the list is open, every left click is taken and closes it, whether or not it lands on
    // a row.
    EXPECT_EQ(panel.click(c.where), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(panel.view.isOpen());
    const auto gestures = panel.gestures();
    if (c.applied < 0) {
        EXPECT_TRUE(gestures.empty());
        return;
    }
    ASSERT_FALSE(gestures.empty());
    // Turning Manual pitch off is always the last gesture, after the preset's own values.
    EXPECT_EQ(gestures.back(), (EditGesture{kManualPitch, 0.0}));
    for (int i = 0; i < 6; ++i) {
        // The applied values arrive exactly as in the table, with no rounding.
        EXPECT_EQ(panel.host.controller->getParamNormalized(kPresetIds[i]), kPresets[c.applied].values[i]);
    }
    EXPECT_EQ(panel.view.currentPreset(), c.applied);
}

INSTANTIATE_TEST_SUITE_P(Bands, PitchPresetRow, testing::ValuesIn(kRowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PitchPresetClicks, OtherButtonsDoNothing) {
    Panel panel;
    // While closed, a right click on the header is not handled, so views beneath can have it.
    EXPECT_EQ(panel.click({700, 60}, kRButton), kMouseEventNotHandled) << "closed: left to the views beneath";
    EXPECT_FALSE(panel.view.isOpen());
    panel.click({700, 60});
    // While open, other buttons are taken so nothing beneath reacts, but they neither apply a row
    // nor close the list.
    EXPECT_EQ(panel.click({612, 160}, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents)
        << "open: nothing beneath the list may take it";
    EXPECT_EQ(panel.click({700, 60}, kMButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(panel.view.isOpen());
    EXPECT_TRUE(panel.host.handler->edits().empty());
}

TEST(PitchPresetClicks, HitTestTakesTheHeaderOnlyWhileClosed) {
    Panel panel;
    struct Case {
        CPoint where;
        bool closed;
    };
    // While closed, only the header band hits, with the same inclusive and exclusive edges as
    // clicks.
    for (const Case& c : {Case{{690, 54}, true}, Case{{1044.9, 95.9}, true}, Case{{689.9, 60}, false},
                          Case{{1045, 60}, false}, Case{{700, 53.9}, false}, Case{{700, 96}, false},
                          Case{{800, 300}, false}, Case{{5, 5}, false}}) {
        EXPECT_EQ(panel.view.hitTest(c.where), c.closed) << c.where.x << ", " << c.where.y;
    }
    panel.click({700, 60});
    // While open, the whole editor rectangle hits, header included.
    for (const CPoint p : {CPoint(5, 5), CPoint(800, 300), CPoint(1079, 719), CPoint(700, 60)}) {
        EXPECT_TRUE(panel.view.hitTest(p)) << p.x << ", " << p.y;
    }
}

struct ApplyCase {
    const char* name;
    std::vector<std::pair<ParamID, double>> values;
    std::vector<ParamID> notNumbers;
    int preset;
    std::vector<EditGesture> gestures;
};

void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

// Apply compares with a tolerance of about 1e-7 (9e-8 is left alone, 2e-7 is edited), much tighter
// than the header's match; gestures follow the column order, with Manual pitch off added last only
// when it was on (0.5 counts as on).
const ApplyCase kApplyCases[] = {
    {"HardTuneFromTheDefaults", {}, {}, 4, {{kRetune, 0.01}, {kFlex, 0.0}}},
    {"HardTuneWithManualPitchOn", {{kManualPitch, 1.0}}, {}, 4, {{kRetune, 0.01}, {kFlex, 0.0}, {kManualPitch, 0.0}}},
    {"TheCurrentPresetEditsNothing", {}, {}, 0, {}},
    {"TheCurrentPresetWithManualPitchOn", {{kManualPitch, 0.5}}, {}, 0, {{kManualPitch, 0.0}}},
    // In the order Retune speed, Flex tune, Humanize, Mix, Formant balance, Vibrato.
    {"NaturalFromTheDefaults",
     {},
     {},
     1,
     {{kRetune, 0.48}, {kFlex, 0.48}, {kHumanize, 0.34}, {kMix, 0.9}, {kFormant, 0.15}}},
    {"LightBlendOverSmoothLead",
     {{kRetune, 0.3}, {kFlex, 0.3}, {kHumanize, 0.25}, {kFormant, 0.15}},
     {},
     5,
     {{kRetune, 0.65}, {kFlex, 0.55}, {kHumanize, 0.4}, {kMix, 0.5}, {kFormant, 0.0}}},
    {"EveryValueDiffers",
     {{kRetune, 0.9}, {kFlex, 0.9}, {kHumanize, 0.9}, {kMix, 0.1}, {kFormant, 0.9}, {kVibrato, 0.0}},
     {},
     3,
     {{kRetune, 0.1}, {kFlex, 0.08}, {kHumanize, 0.08}, {kMix, 1.0}, {kFormant, 0.1}, {kVibrato, 0.5}}},
    {"WithinATenMillionthIsNotEdited", {{kRetune, 0.25 + 9e-8}, {kFlex, 0.15 - 9e-8}}, {}, 0, {}},
    {"JustBeyondIsEdited", {{kRetune, 0.25 + 2e-7}}, {}, 0, {{kRetune, 0.25}}},
    // A value that is not a number is not "already equal": it is edited.
    {"AValueThatIsNotANumberIsEdited", {}, {kRetune, kVibrato}, 0, {{kRetune, 0.25}, {kVibrato, 0.5}}},
    {"IndexBelowTheTable", {{kManualPitch, 1.0}}, {}, -1, {}},
    {"IndexAboveTheTable", {{kManualPitch, 1.0}}, {}, 6, {}},
};

class PitchPresetApply : public testing::TestWithParam<ApplyCase> {};

TEST_P(PitchPresetApply, EditsWhatDiffersThenTurnsManualPitchOff) {
    const ApplyCase& c = GetParam();
    Panel panel;
    for (const auto& [id, v] : c.values) panel.set(id, v);
    for (ParamID id : c.notNumbers) panel.host.controller->force(id, kNaN);
    // An index outside 0 to 5 edits nothing, even with Manual pitch on.
    panel.view.applyPreset(c.preset);
    EXPECT_EQ(panel.gestures(), c.gestures);
}

INSTANTIATE_TEST_SUITE_P(Presets, PitchPresetApply, testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// In a frame

class ClickCounter : public CView {
public:
    using CView::CView;
    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override {
        ++clicks;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    int clicks = 0;
};

struct FramedPanel {
    FramedPanel() : frame(kEditor) {
        // beneath is added first, so the panel sits over it and the frame asks the panel first.
        frame.addView(beneath = new ClickCounter(kEditor));
        frame.addView(panel = new PitchPresetView(kEditor, host.controller));
        // Without wantsIdle, the frame's idle would never reach the panel, and nothing would be
        // redrawn.
        panel->setWantsIdle(true);
        frame.open();
        CRect ignored;
        // Dropping the dirty rectangle of the first paint makes the idle checks start clean.
        frame.takeDirtyRect(ignored);
    }
    PitchViewHost host;
    CFrame frame;
    ClickCounter* beneath;
    PitchPresetView* panel;
};

TEST(PitchPresetFramed, ClicksPassBeneathOnlyWhileTheListIsClosed) {
    FramedPanel f;
    f.frame.mouseDown({300, 300}, kLButton);
    f.frame.mouseDown({800, 300}, kLButton);
    f.frame.mouseDown({800, 300}, kRButton);
    // The point (300, 300) with the left button, then (800, 300) with the left and then the right
    // button, all pass beneath, because outside the header a closed panel does not hit.
    EXPECT_EQ(f.beneath->clicks, 3) << "closed, only the header is the panel's";
    f.frame.mouseDown({700, 60}, kLButton);
    ASSERT_TRUE(f.panel->isOpen());
    f.frame.mouseDown({300, 300}, kRButton);
    f.frame.mouseDown({800, 300}, kMButton);
    EXPECT_EQ(f.beneath->clicks, 3) << "open, nothing beneath takes a click";
    EXPECT_TRUE(f.panel->isOpen());
    // This left click outside every row closes the list and is not passed on.
    f.frame.mouseDown({300, 300}, kLButton);
    EXPECT_FALSE(f.panel->isOpen());
    EXPECT_EQ(f.beneath->clicks, 3) << "the click that closes the list stays with it";
    f.frame.mouseDown({300, 300}, kLButton);
    EXPECT_EQ(f.beneath->clicks, 4);
}

TEST(PitchPresetFramed, IdleRedrawsTheHeaderOrTheWholeOpenListOnlyWhenTheirPictureMoved) {
    FramedPanel f;
    CRect dirty;
    f.frame.idle();
    EXPECT_FALSE(f.frame.takeDirtyRect(dirty)) << "nothing changed since the first paint";
    f.host.controller->setParamNormalized(kHumanize, 0.77);
    f.frame.idle();
    ASSERT_TRUE(f.frame.takeDirtyRect(dirty)) << "the header now reads Custom";
    // A closed panel redraws only the header band.
    EXPECT_EQ(dirty, CRect(690, 54, 1045, 96));
    f.frame.mouseDown({700, 60}, kLButton);
    // Dropping the dirty rectangle the click itself made means the next check sees only what idle
    // adds.
    f.frame.takeDirtyRect(dirty);
    f.frame.idle();
    ASSERT_TRUE(f.frame.takeDirtyRect(dirty)) << "the list opened";
    // Once open, the whole editor is redrawn because the dimming covers it.
    EXPECT_EQ(dirty, kEditor);
    f.frame.idle();
    EXPECT_FALSE(f.frame.takeDirtyRect(dirty)) << "nothing changed since";
    // Humanize back at 0.0 matches Default again, so the lit row moves and the whole open list is
    // redrawn.
    f.host.controller->setParamNormalized(kHumanize, 0.0);
    f.frame.idle();
    ASSERT_TRUE(f.frame.takeDirtyRect(dirty)) << "the lit row moved";
    EXPECT_EQ(dirty, kEditor);
}

}  // namespace
}  // namespace zantrel::test
