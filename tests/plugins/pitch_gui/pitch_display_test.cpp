// The pitch display through the recording context and with clicks: the
// keyboard for every kind of note target and the key of the target note, the
// tuning meter for a voice in tune, sharp, flat, without a pitch and without
// a target, with and without transposition, and each key's click band, all
// written out from the display's geometry; values a host should never leave
// (not numbers) read as 0.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "plugins/pitch/pitch_display.h"
#include "tests/platform/gui_support/view_pictures.h"
#include "tests/plugins/pitch_support/pitch_test_controller.h"
#include "tests/support/draw_call.h"
#include "tests/support/edit_gestures.h"
#include "tests/support/numbers.h"

namespace zantrel::test {
namespace {

using namespace VSTGUI;
using Steinberg::Vst::ParamID;

constexpr ParamID kKey = 0, kScale = 1, kTranspose = 4, kDetected = 7, kTargetNote = 8, kConfidence = 9,
                  kReference = 14;
constexpr ParamID target(int pitchClass) { return 15 + static_cast<ParamID>(pitchClass); }

// A rectangle whose keys are 60 points wide: (430 - 10) / 7.
const CRect kRect{10, 20, 440, 320};
constexpr double L = 10, T = 20, R = 440, B = 320, W = 430, KW = 60, CX = 225;

DrawCall fill(std::array<double, 4> c) { return call("setFillColor", {c[0], c[1], c[2], c[3]}); }
DrawCall rect(double l, double t, double r, double b) { return call("drawRect", {l, t, r, b}, "filled"); }

using Allowed = std::array<bool, 12>;
Allowed allowedOf(const std::string& names) {
    const char* notes[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    Allowed out{};
    size_t start = 0;
    while (start < names.size()) {
        const size_t end = std::min(names.find(' ', start), names.size());
        const std::string name = names.substr(start, end - start);
        for (int pc = 0; pc < 12; ++pc) {
            if (name == notes[pc]) out[static_cast<size_t>(pc)] = true;
        }
        start = end + 1;
    }
    return out;
}

// What the display must draw, from its definition: the meter, the marker at
// `markerX` when there is one, the white keys, then the black keys over them.
std::vector<DrawCall> expectedCalls(const Allowed& allowed, int targetClass, std::optional<double> markerX) {
    std::vector<DrawCall> out = {fill({16, 20, 22, 255}), rect(L, T, R, B), call("setLineWidth", {1}),
                                 call("setFrameColor", {53, 76, 78, 255})};
    for (int k = 0; k <= 12; ++k) out.push_back(call("drawLine", {L + W * k / 12, T + 7, L + W * k / 12, B - 64}));
    out.push_back(call("setLineWidth", {2}));
    out.push_back(call("setFrameColor", {98, 219, 201, 255}));
    out.push_back(call("drawLine", {CX, T + 5, CX, B - 62}));
    if (markerX) {
        out.push_back(fill({245, 106, 47, 255}));
        out.push_back(rect(*markerX - 5, T + 14, *markerX + 5, B - 71));
    }
    out.push_back(call("setFont", {11, 0}, "DejaVu Sans"));
    const std::array<double, 4> targetColour{244, 107, 53, 255};
    auto label = [&](int pc) {
        return allowed[static_cast<size_t>(pc)] ? call("setFontColor", {238, 242, 239, 255})
                                                : call("setFontColor", {131, 147, 147, 255});
    };
    const char* notes[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    const int whites[7] = {0, 2, 4, 5, 7, 9, 11};
    for (int i = 0; i < 7; ++i) {
        const int pc = whites[i];
        const double x = L + 5 + i * KW;
        out.push_back(fill(pc == targetClass ? targetColour
                           : allowed[static_cast<size_t>(pc)] ? std::array<double, 4>{53, 90, 89, 255}
                                                               : std::array<double, 4>{32, 43, 47, 255}));
        out.push_back(rect(x, B - 52, x + KW - 3, B - 6));
        out.push_back(label(pc));
        out.push_back(call("drawString", {x + 9, B - 9}, notes[pc]));
    }
    const int blacks[5] = {1, 3, 6, 8, 10};
    const int after[5] = {0, 1, 3, 4, 5};
    for (int j = 0; j < 5; ++j) {
        const int pc = blacks[j];
        const double x = L + 5 + KW * (after[j] + 1);
        out.push_back(fill(pc == targetClass ? targetColour
                           : allowed[static_cast<size_t>(pc)] ? std::array<double, 4>{30, 75, 75, 255}
                                                               : std::array<double, 4>{16, 26, 30, 255}));
        out.push_back(rect(x - 16.2, B - 52, x + 16.2, B - 31));
        out.push_back(label(pc));
        out.push_back(call("drawString", {x - 11, B - 38}, notes[pc]));
    }
    return out;
}

struct Display {
    Display() : view(kRect, host.controller) {}
    void set(ParamID id, double v) { host.controller->setParamNormalized(id, v); }
    PitchViewHost host;
    PitchDisplay view;
};

// ---------------------------------------------------------------------------
// The keyboard

struct KeyboardCase {
    const char* name;
    std::vector<std::pair<ParamID, double>> values;
    const char* allowed;  // the pitch classes drawn as allowed
    int targetClass;      // the key drawn as the target's, -1 none
};

void PrintTo(const KeyboardCase& c, std::ostream* os) { *os << c.name; }

const KeyboardCase kKeyboardCases[] = {
    {"ChromaticAllFollowTheScale", {}, "C C# D D# E F F# G G# A A# B", -1},
    {"ChromaticAllAlwaysAllowed",
     {{target(0), 1}, {target(1), 1}, {target(2), 1}, {target(3), 1}, {target(4), 1}, {target(5), 1},
      {target(6), 1}, {target(7), 1}, {target(8), 1}, {target(9), 1}, {target(10), 1}, {target(11), 1}},
     "C C# D D# E F F# G G# A A# B", -1},
    {"ChromaticExcludedNotes", {{target(4), 0.0}, {target(10), 0.2}}, "C C# D D# F F# G G# A B", -1},
    {"CMajorWhiteKeysOnly", {{kScale, 0.5}}, "C D E F G A B", -1},
    // Above 0.75 a note is always allowed, below 0.25 never; between, the scale decides.
    {"CMajorOneSnappedInOneExcluded", {{kScale, 0.5}, {target(1), 0.76}, {target(2), 0.24}, {target(3), 0.75}},
     "C C# E F G A B", -1},
    {"DMajor", {{kKey, 2.0 / 11}, {kScale, 0.5}}, "C# D E F# G A B", -1},
    {"AMinor", {{kKey, 9.0 / 11}, {kScale, 1.0}}, "C D E F G A B", -1},
    {"GMinorFromAScaleValueOfThreeQuarters", {{kKey, 7.0 / 11}, {kScale, 0.75}}, "C D D# F G A A#", -1},
    // Key 0.5 is F# (round(5.5) = 6): F# major.
    {"KeyHalfWayIsFSharp", {{kKey, 0.5}, {kScale, 0.5}}, "C# D# F F# G# A# B", -1},
    {"AllExcluded",
     {{target(0), 0}, {target(1), 0}, {target(2), 0}, {target(3), 0}, {target(4), 0}, {target(5), 0},
      {target(6), 0}, {target(7), 0}, {target(8), 0}, {target(9), 0}, {target(10), 0}, {target(11), 0}},
     "", -1},
    // The target-note meter marks its key: 60/127 is C; the label keeps the
    // colour of the key's allowed-ness.
    {"TargetC", {{kTargetNote, 60.0 / 127}}, "C C# D D# E F F# G G# A A# B", 0},
    {"TargetBlackKey", {{kTargetNote, 73.0 / 127}}, "C C# D D# E F F# G G# A A# B", 1},
    {"TargetOnAnExcludedKey", {{kScale, 0.5}, {kTargetNote, 66.0 / 127}}, "C D E F G A B", 6},
    {"TargetHighestNote", {{kTargetNote, 1.0}}, "C C# D D# E F F# G G# A A# B", 7},
};

class PitchKeyboard : public testing::TestWithParam<KeyboardCase> {};

TEST_P(PitchKeyboard, DrawsEachKeyByItsTargetAndTheTargetNotesKey) {
    Display d;
    for (const auto& [id, v] : GetParam().values) d.set(id, v);
    const auto calls = recordView(d.view);
    EXPECT_EQ(firstCallDifference(calls, expectedCalls(allowedOf(GetParam().allowed), GetParam().targetClass, {})), "");
}

INSTANTIATE_TEST_SUITE_P(Targets, PitchKeyboard, testing::ValuesIn(kKeyboardCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PitchKeyboardGeometry, KeysAreWrittenOutToTheirPoints) {
    Display d;
    const auto rows = recordViewRows(d.view);
    auto has = [&](const std::string& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    EXPECT_TRUE(has(drawRow("drawRect", {15, 268, 72, 314}, "filled"))) << "C";
    EXPECT_TRUE(has(drawRow("drawRect", {375, 268, 432, 314}, "filled"))) << "B";
    EXPECT_TRUE(has(drawRow("drawString", {24, 311}, "C")));
    EXPECT_TRUE(has(drawRow("drawString", {64, 282}, "C#")));
    EXPECT_TRUE(has(drawRow("drawString", {364, 282}, "A#")));
    EXPECT_TRUE(has(drawRow("drawLine", {225, 25, 225, 258}))) << "the centre line";
    EXPECT_TRUE(has(drawRow("drawLine", {440, 27, 440, 256}))) << "the last cents line at the right edge";
}

// ---------------------------------------------------------------------------
// The tuning meter

double hzOf(double note, double referenceHz = 440) { return referenceHz * std::exp2((note - 69) / 12); }

struct MeterCase {
    const char* name;
    double detectedHz;
    double confidence;
    int targetMeter;   // the target-note meter's note (transposed), 0 for none
    int transpose = 0;
    double referenceHz = 440;
    std::optional<double> offset;  // the marker's place in hundreds of cents, none when absent
};

void PrintTo(const MeterCase& c, std::ostream* os) { *os << c.name; }

const MeterCase kMeterCases[] = {
    {"InTune", hzOf(57), 0.9, 57, 0, 440, 0.0},
    {"TwentyCentsSharp", hzOf(57.2), 0.9, 57, 0, 440, 0.2},
    {"ThirtyFiveCentsFlat", hzOf(68.65), 0.8, 69, 0, 440, -0.35},
    {"FarSharpIsPinned", hzOf(58.5), 0.9, 57, 0, 440, 1.0},
    {"FarFlatIsPinned", hzOf(55.5), 0.9, 57, 0, 440, -1.0},
    {"HundredCentsFlatReachesTheEdge", hzOf(56), 0.9, 57, 0, 440, -1.0},
    {"NoPitch", 0, 0.9, 57, 0, 440, std::nullopt},
    {"OneHertzIsNoPitch", 1.0, 0.9, 57, 0, 440, std::nullopt},
    {"UnsureVoice", hzOf(57.2), 0.5, 57, 0, 440, std::nullopt},
    // All targets off while a voice sings: the meter sends 0 and no marker
    // is drawn (not one pinned at +5700 cents).
    {"NoTarget", hzOf(57.2), 0.9, 0, 0, 440, std::nullopt},
    // Transpose +2 sends B3 for an A3 sung in tune: the marker stays at 0.
    {"InTuneTransposedUp", hzOf(57), 0.9, 59, 2, 440, 0.0},
    {"SharpTransposedDown", hzOf(57.1), 0.9, 54, -3, 440, 0.1},
    {"FlatTransposedAnOctaveUp", hzOf(64.6), 0.9, 77, 12, 440, -0.4},
    {"ReferenceTuning", hzOf(57.15, 445), 0.9, 57, 0, 445, 0.15},
};

class PitchMeter : public testing::TestWithParam<MeterCase> {};

TEST_P(PitchMeter, PlacesTheMarkerByTheCentsFromTheUntransposedTarget) {
    const MeterCase& c = GetParam();
    Display d;
    d.set(kDetected, c.detectedHz / 1000);
    d.set(kConfidence, c.confidence);
    d.set(kTargetNote, c.targetMeter / 127.0);
    d.set(kTranspose, (c.transpose + 12) / 24.0);
    d.set(kReference, (c.referenceHz - 430) / 20);
    std::optional<double> markerX;
    if (c.offset) markerX = CX + 0.42 * W * *c.offset;
    const int key = c.targetMeter > 0 ? c.targetMeter % 12 : -1;
    EXPECT_EQ(firstCallDifference(recordView(d.view), expectedCalls(allowedOf("C C# D D# E F F# G G# A A# B"), key, markerX),
                                  1e-6),
              "");
}

INSTANTIATE_TEST_SUITE_P(Readings, PitchMeter, testing::ValuesIn(kMeterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A host may leave anything on the controller; what is not a number reads as
// 0: key C, chromatic, no pitch, no target, no rounding of a NaN anywhere.
TEST(PitchDisplayValues, ThatAreNotNumbersReadAsZero) {
    Display d;
    for (ParamID id : {kKey, kScale, kTranspose, kDetected, kTargetNote, kConfidence, kReference}) {
        d.host.controller->force(id, kNaN);
    }
    d.host.controller->force(target(3), kNaN);
    EXPECT_EQ(firstCallDifference(recordView(d.view), expectedCalls(allowedOf("C C# D E F F# G G# A A# B"), -1, {})), "");

    // A voice whose reference tuning and transposition are not numbers: the
    // marker compares with 430 Hz and a transposition of -12.
    d.host.controller->force(kDetected, 0.43);
    d.host.controller->force(kConfidence, 0.9);
    d.host.controller->force(kTargetNote, 57.0 / 127);
    const auto calls = recordView(d.view);
    ASSERT_GT(calls.size(), 21u);
    const DrawCall& marker = calls[21];
    ASSERT_EQ(calls[20].toString(), drawRow("setFillColor", {245, 106, 47, 255}));
    // 430 Hz is A4 on a 430 Hz reference; the target less the transposition is A4.
    EXPECT_NEAR(marker.values[0], CX - 5, 1e-9);
    for (const DrawCall& c : calls) {
        for (double v : c.values) EXPECT_TRUE(std::isfinite(v)) << c.toString();
    }
}

// ---------------------------------------------------------------------------
// Clicks

struct ClickCase {
    const char* name;
    CPoint where;
    int32_t buttons;
    std::vector<std::pair<ParamID, double>> values;
    std::optional<EditGesture> edit;  // none: the click is not handled
    std::vector<ParamID> notNumbers = {};
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::pair<ParamID, double>> kCMajor = {{kScale, 0.5}};

const ClickCase kClickCases[] = {
    {"LeftOnAnAllowedWhiteKeyExcludesIt", {40, 310}, kLButton, kCMajor, EditGesture{target(0), 0.0}},
    {"LeftOnANotAllowedBlackKeyAllowsIt", {75, 270}, kLButton, kCMajor, EditGesture{target(1), 1.0}},
    {"LeftOnAnExcludedWhiteKeyAllowsIt", {100, 300}, kLButton, {{target(2), 0.0}}, EditGesture{target(2), 1.0}},
    {"LeftOnASnappedBlackKeyExcludesIt", {135, 280}, kLButton, {{kScale, 0.5}, {target(3), 1.0}},
     EditGesture{target(3), 0.0}},
    {"RightOnABlackKeyFollowsTheScale", {75, 270}, kRButton, {{target(1), 1.0}}, EditGesture{target(1), 0.5}},
    {"RightOnAWhiteKeyFollowsTheScale", {100, 300}, kRButton, {{target(2), 0.0}}, EditGesture{target(2), 0.5}},
    // Below b - 29 a black key's column is white key: x 75 is D.
    {"LowerBandIsAlwaysWhite", {75, 292}, kLButton, kCMajor, EditGesture{target(2), 0.0}},
    {"UpperBandAboveTheBlackKeyEdge", {75, 290.9}, kLButton, kCMajor, EditGesture{target(1), 1.0}},
    // A black key is hit 0.27 key widths (16.2 points) either side of its boundary.
    {"BlackKeyEdge", {75 + 16.19, 270}, kLButton, kCMajor, EditGesture{target(1), 1.0}},
    {"JustOutsideTheBlackKey", {75 + 16.25, 270}, kLButton, kCMajor, EditGesture{target(2), 0.0}},
    {"LastBlackKeyIsASharp", {375 - 16, 270}, kLButton, kCMajor, EditGesture{target(10), 1.0}},
    {"TopOfTheBand", {40, 263}, kLButton, kCMajor, EditGesture{target(0), 0.0}},
    {"BottomOfTheBand", {40, 316}, kLButton, kCMajor, EditGesture{target(0), 0.0}},
    {"RightEdgeOfTheBandIsB", {434.9, 300}, kLButton, kCMajor, EditGesture{target(11), 0.0}},
    {"AboveTheBand", {40, 262.9}, kLButton, kCMajor, std::nullopt},
    {"BelowTheBand", {40, 316.1}, kLButton, kCMajor, std::nullopt},
    {"LeftMargin", {14.9, 300}, kLButton, kCMajor, std::nullopt},
    {"RightMargin", {435, 300}, kLButton, kCMajor, std::nullopt},
    {"InTheMeter", {225, 100}, kLButton, kCMajor, std::nullopt},
    {"MiddleButtonAlone", {40, 300}, kMButton, kCMajor, std::nullopt},
    // Key and scale that are not numbers read as C chromatic: C# is allowed.
    {"KeyAndScaleNotNumbers", {75, 270}, kLButton, kCMajor, EditGesture{target(1), 0.0}, {kKey, kScale}},
};

class PitchKeyClick : public testing::TestWithParam<ClickCase> {};

TEST_P(PitchKeyClick, EditsTheKeysTargetInTheHostsOrder) {
    const ClickCase& c = GetParam();
    Display d;
    for (const auto& [id, v] : c.values) d.set(id, v);
    for (ParamID id : c.notNumbers) d.host.controller->force(id, kNaN);
    d.host.handler->clear();
    CPoint where = c.where;
    const CMouseEventResult result = d.view.onMouseDown(where, c.buttons);
    if (!c.edit) {
        EXPECT_EQ(result, kMouseEventNotHandled);
        EXPECT_TRUE(d.host.handler->edits().empty());
        return;
    }
    EXPECT_EQ(result, kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(editGestures(*d.host.handler), std::vector<EditGesture>{*c.edit});
    EXPECT_EQ(d.host.controller->getParamNormalized(c.edit->id), c.edit->value) << "the controller holds it";
}

INSTANTIATE_TEST_SUITE_P(Band, PitchKeyClick, testing::ValuesIn(kClickCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Left clicks cycle a note of C major: allowed, excluded, always allowed,
// excluded again; a right click returns it to the scale.
TEST(PitchKeyClicks, CycleANotesTarget) {
    Display d;
    d.set(kScale, 0.5);
    CPoint e{165, 300};  // E
    for (double expected : {0.0, 1.0, 0.0}) {
        d.view.onMouseDown(e, kLButton);
        EXPECT_EQ(d.host.controller->getParamNormalized(target(4)), expected);
    }
    d.view.onMouseDown(e, kRButton);
    EXPECT_EQ(d.host.controller->getParamNormalized(target(4)), 0.5);
    EXPECT_EQ(editGestures(*d.host.handler), (std::vector<EditGesture>{{target(4), 0.0}, {target(4), 1.0},
                                                                       {target(4), 0.0}, {target(4), 0.5}}));
}

}  // namespace
}  // namespace zantrel::test
