// The doubler's two views through the recording context: the meter panel's
// four bars for empty, partial, full and overfull meters, the voice display's
// grid, traces and marker for the Width and voice-meter extremes, both written
// out from the views' geometry; the meters' slow fall-off as the bundle's
// processor sends it, drawn bar by bar; values a host should never leave
// (not numbers, infinities) and views of no size.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "plugins/doubler/doubler_display.h"
#include "tests/platform/gui_support/view_pictures.h"
#include "tests/plugins/doubler_gui/doubler_test_controller.h"
#include "tests/support/bundle_session.h"
#include "tests/support/draw_call.h"
#include "tests/support/numbers.h"

namespace zantrel::test {
namespace {

using namespace VSTGUI;
using Steinberg::Vst::ParamID;

constexpr ParamID kWidth = 7, kInputPeak = 11, kOutputPeak = 12, kVoiceAPeak = 13, kVoiceBPeak = 14;

using Colour = std::array<double, 4>;
constexpr Colour kBackground{20, 17, 15, 255}, kGrid{69, 56, 47, 255}, kBarBackground{64, 47, 36, 255},
    kMainLevel{249, 101, 30, 255}, kVoiceLevel{230, 160, 55, 255}, kMarker{245, 233, 221, 180};

DrawCall colour(const char* name, Colour c) { return call(name, {c[0], c[1], c[2], c[3]}); }
DrawCall rect(double l, double t, double r, double b) { return call("drawRect", {l, t, r, b}, "filled"); }
DrawCall line(double x0, double y0, double x1, double y1) { return call("drawLine", {x0, y0, x1, y1}); }

struct Box {
    double l, t, r, b;
    double w() const { return r - l; }
    double h() const { return b - t; }
    CRect rect() const { return CRect(l, t, r, b); }
};

// The meter panel as defined: background, then per meter its bar background
// and its bar of (w - 14)·v, input and output in the main colour, the voices
// in theirs.
std::vector<DrawCall> expectedMeters(const Box& v, std::array<double, 4> levels) {
    std::vector<DrawCall> out = {colour("setFillColor", kBackground), rect(v.l, v.t, v.r, v.b)};
    for (int k = 0; k < 4; ++k) {
        const double y = v.t + 7 + 24 * k;
        out.push_back(colour("setFillColor", kBarBackground));
        out.push_back(rect(v.l + 7, y, v.r - 7, y + 13));
        out.push_back(colour("setFillColor", k < 2 ? kMainLevel : kVoiceLevel));
        out.push_back(rect(v.l + 7, y, v.l + 7 + (v.w() - 14) * levels[static_cast<size_t>(k)], y + 13));
    }
    return out;
}

// The voice display as defined, for voice meters a and c and Width s.
std::vector<DrawCall> expectedVoices(const Box& v, double a, double c, double s) {
    const double cx = (v.l + v.r) / 2, cy = (v.t + v.b) / 2;
    std::vector<DrawCall> out = {colour("setFillColor", kBackground), rect(v.l, v.t, v.r, v.b),
                                 colour("setFrameColor", kGrid)};
    for (int k = 1; k <= 5; ++k) out.push_back(line(v.l + v.w() * k / 6, v.t, v.l + v.w() * k / 6, v.b));
    out.push_back(line(v.l, cy, v.r, cy));
    const double o = s * v.h() * 0.24 + 18;
    out.push_back(call("setLineWidth", {2.5}));
    auto trace = [&](Colour c, double baseline, double amplitude, double phase) {
        out.push_back(colour("setFrameColor", c));
        auto x = [&](int j) { return v.l + 10 + (v.w() - 20) * j / 96; };
        auto y = [&](int j) { return baseline + amplitude * std::sin(0.31 * j + phase) * std::sin(0.07 * j + 0.5); };
        for (int i = 0; i < 96; ++i) out.push_back(line(x(i), y(i), x(i + 1), y(i + 1)));
    };
    trace(kMainLevel, cy - o, 7 + 22 * a, 0.0);
    trace(kVoiceLevel, cy + o, 7 + 22 * c, 1.8);
    out.push_back(colour("setFrameColor", kMarker));
    out.push_back(line(cx, v.t + 8, cx, v.b - 8));
    return out;
}

struct Views {
    explicit Views(const Box& box)
        : box(box), meters(box.rect(), host.controller, true), voices(box.rect(), host.controller, false) {}
    DoublerViewHost host;
    Box box;
    DoublerDisplay meters;
    DoublerDisplay voices;
};

const Box kPanel{478, 52, 600, 155};   // where doubler.uidesc puts the meter panel
const Box kDisplay{20, 52, 400, 264};   // and the voice display

// ---------------------------------------------------------------------------
// Meter panel

struct MeterCase {
    const char* name;
    std::array<double, 4> forced;  // what the controller reports, IDs 11..14
    std::array<double, 4> drawn;   // the bar lengths as shares of w - 14
};

void PrintTo(const MeterCase& c, std::ostream* os) { *os << c.name; }

const MeterCase kMeterCases[] = {
    {"AllSilent", {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"Partial", {0.5, 0.25, 0.75, 0.1}, {0.5, 0.25, 0.75, 0.1}},
    {"Full", {1, 1, 1, 1}, {1, 1, 1, 1}},
    // A meter value above 1 draws a full bar, not a longer one; below 0, none.
    {"OverfullAndNegative", {1.5, 7, -0.3, -2}, {1, 1, 0, 0}},
    // Not numbers show no bar, never a rectangle of NaN.
    {"NotNumbers", {kNaN, kInf, -kInf, 0.5}, {0, 0, 0, 0.5}},
};

class DoublerMeterPanel : public testing::TestWithParam<MeterCase> {};

TEST_P(DoublerMeterPanel, DrawsFourBarsOfTheMeterValuesClampedToTheirBackground) {
    Views v(kPanel);
    for (int k = 0; k < 4; ++k) v.host.controller->force(kInputPeak + static_cast<ParamID>(k), GetParam().forced[k]);
    EXPECT_EQ(firstCallDifference(recordView(v.meters), expectedMeters(kPanel, GetParam().drawn)), "");
}

INSTANTIATE_TEST_SUITE_P(Levels, DoublerMeterPanel, testing::ValuesIn(kMeterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DoublerMeterPanelGeometry, BarsAreWrittenOutToTheirPoints) {
    Views v(Box{10, 20, 210, 140});
    v.host.controller->setParamNormalized(kOutputPeak, 0.5);
    const auto rows = recordViewRows(v.meters);
    auto has = [&](const std::string& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    EXPECT_TRUE(has(drawRow("drawRect", {17, 27, 203, 40}, "filled"))) << "the input bar's background";
    EXPECT_TRUE(has(drawRow("drawRect", {17, 51, 110, 64}, "filled"))) << "the output bar, half of 186";
    EXPECT_TRUE(has(drawRow("drawRect", {17, 99, 17, 112}, "filled"))) << "voice B's empty bar";
}

// The bundle's processor hears a full-scale block, then silence; each block's
// meters reach the controller as a host hands them over, and the panel draws
// every bar 0.82 times the last until the meter stops at its resting value.
TEST(DoublerMeterPanelFallOff, BarsFallByPointEightTwoPerBlockAsTheProcessorSends) {
    constexpr int kBlock = 256;
    BundleSession s = openSession("ZantrelDoubler", 48000.0, 2, kBlock);
    ASSERT_TRUE(s);
    Views v(kPanel);
    std::vector<float> loud(kBlock, 0.0f), silent(kBlock, 0.0f), outL(kBlock), outR(kBlock);
    loud[10] = 1.0f;

    double expectedInput = 1.0;
    int falling = 0;
    for (int blockIndex = 0; blockIndex < 40; ++blockIndex) {
        const std::vector<float>& in = blockIndex == 0 ? loud : silent;
        const float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        ASSERT_EQ(s->processBlock(inputs, outputs, kBlock), Steinberg::kResultOk);
        for (const auto& point : s->outputChanges()) v.host.controller->setParamNormalized(point.id, point.value);

        if (blockIndex > 0 && std::abs(0.82 * expectedInput - expectedInput) >= 0.002) {
            expectedInput *= 0.82;
            ++falling;
        }
        const auto calls = recordView(v.meters);
        ASSERT_EQ(calls.size(), 18u);
        const DrawCall& inputBar = calls[5];
        EXPECT_NEAR(inputBar.values[2] - inputBar.values[0], (kPanel.w() - 14) * expectedInput, 1e-9)
            << "block " << blockIndex;
    }
    EXPECT_EQ(falling, 23) << "0.82^22 to 0.82^23 is the last step of 0.002 or more";
    EXPECT_NEAR(expectedInput, std::pow(0.82, 23), 1e-12);
    EXPECT_LT(expectedInput * (kPanel.w() - 14), 1.2) << "at rest the bar is about a point long";
}

// ---------------------------------------------------------------------------
// Voice display

struct VoiceCase {
    const char* name;
    double voiceA, voiceB, width;
};

void PrintTo(const VoiceCase& c, std::ostream* os) { *os << c.name; }

const VoiceCase kVoiceCases[] = {
    {"Defaults", 0, 0, 0.85},
    {"NarrowAndSilent", 0, 0, 0},
    {"WideAndLoud", 1, 1, 1},
    {"UnevenVoices", 0.2, 0.9, 0.5},
};

class DoublerVoiceDisplay : public testing::TestWithParam<VoiceCase> {};

TEST_P(DoublerVoiceDisplay, DrawsTheGridTwoTracesAndTheCentreMarker) {
    const VoiceCase& c = GetParam();
    Views v(kDisplay);
    v.host.controller->setParamNormalized(kVoiceAPeak, c.voiceA);
    v.host.controller->setParamNormalized(kVoiceBPeak, c.voiceB);
    v.host.controller->setParamNormalized(kWidth, c.width);
    EXPECT_EQ(firstCallDifference(recordView(v.voices), expectedVoices(kDisplay, c.voiceA, c.voiceB, c.width)), "");
}

INSTANTIATE_TEST_SUITE_P(States, DoublerVoiceDisplay, testing::ValuesIn(kVoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the traces measure as drawn: the distance of each baseline from the
// centre line follows Width, the swing follows the voice meters.
struct TraceSpan {
    double top = 1e9, bottom = -1e9;
};
std::array<TraceSpan, 2> traceSpans(const std::vector<DrawCall>& calls) {
    std::array<TraceSpan, 2> spans;
    int trace = -1;
    for (const DrawCall& c : calls) {
        if (c.name == "setLineWidth") trace = 0;
        if (trace < 0 || trace > 1) continue;
        if (c.name == "setFrameColor" && c.values[3] == 180) break;
        if (c.name == "setFrameColor" && c.values[0] == 230) trace = 1;
        if (c.name != "drawLine") continue;
        for (double y : {c.values[1], c.values[3]}) {
            spans[static_cast<size_t>(trace)].top = std::min(spans[static_cast<size_t>(trace)].top, y);
            spans[static_cast<size_t>(trace)].bottom = std::max(spans[static_cast<size_t>(trace)].bottom, y);
        }
    }
    return spans;
}

TEST(DoublerVoiceTraces, SpreadWithWidthAndSwingWithTheVoiceMeters) {
    Views v(kDisplay);
    const double cy = 158, h = 212;
    struct Case {
        double meter, width, offset, swing;
    };
    for (const Case& c : {Case{0, 0, 18, 7}, Case{1, 1, 18 + 0.24 * h, 29}, Case{0.5, 0.5, 18 + 0.12 * h, 18}}) {
        v.host.controller->setParamNormalized(kVoiceAPeak, c.meter);
        v.host.controller->setParamNormalized(kVoiceBPeak, c.meter);
        v.host.controller->setParamNormalized(kWidth, c.width);
        const auto spans = traceSpans(recordView(v.voices));
        // The shape reaches 97 % or more of its amplitude within 96 segments.
        EXPECT_LE(spans[0].bottom, cy - c.offset + c.swing + 1e-9) << "voice A stays above its band's foot";
        EXPECT_GE(spans[0].top, cy - c.offset - c.swing - 1e-9);
        EXPECT_GT(spans[0].bottom - spans[0].top, 1.9 * c.swing) << "voice A swings " << c.swing;
        EXPECT_LE(spans[1].bottom, cy + c.offset + c.swing + 1e-9);
        EXPECT_GE(spans[1].top, cy + c.offset - c.swing - 1e-9);
        EXPECT_GT(spans[1].bottom - spans[1].top, 1.9 * c.swing) << "voice B swings " << c.swing;
    }
}

// Voice meters and Width that are not numbers read as 0: silent voices at the
// narrowest spread, never a line through NaN. Other values are drawn as given.
TEST(DoublerVoiceValues, ThatAreNotNumbersReadAsZero) {
    Views v(kDisplay);
    v.host.controller->force(kVoiceAPeak, kNaN);
    v.host.controller->force(kVoiceBPeak, -kInf);
    v.host.controller->force(kWidth, kInf);
    EXPECT_EQ(firstCallDifference(recordView(v.voices), expectedVoices(kDisplay, 0, 0, 0)), "");
    v.host.controller->force(kWidth, 1.5);
    EXPECT_EQ(firstCallDifference(recordView(v.voices), expectedVoices(kDisplay, 0, 0, 1.5)), "")
        << "no clamp beyond the test for a number";
}

// Views the editor has not placed yet, or placed with no room: every number
// drawn is finite and nothing divides by the size.
TEST(DoublerViewSizes, ViewsWithoutRoomStillDrawFiniteGeometry) {
    for (const Box& box : {Box{0, 0, 1, 1}, Box{5, 5, 5, 5}, Box{0, 0, 0, 300}, Box{0, 0, 300, 0}}) {
        Views v(box);
        for (ParamID id : {kInputPeak, kOutputPeak, kVoiceAPeak, kVoiceBPeak, kWidth}) {
            v.host.controller->setParamNormalized(id, 1.0);
        }
        EXPECT_EQ(firstCallDifference(recordView(v.meters), expectedMeters(box, {1, 1, 1, 1})), "");
        EXPECT_EQ(firstCallDifference(recordView(v.voices), expectedVoices(box, 1, 1, 1)), "");
        for (DoublerDisplay* view : {&v.meters, &v.voices}) {
            for (const DrawCall& c : recordView(*view)) {
                for (double value : c.values) EXPECT_TRUE(std::isfinite(value)) << c.toString();
            }
        }
    }
}

// Pictures for a look by eye, with a few pixel probes: the voice display at
// the defaults with the voices sounding, the meter panel mid-phrase.
TEST(DoublerViewPictures, VoicesAndMeters) {
    Views v(Box{0, 0, 380, 212});
    v.host.controller->setParamNormalized(kVoiceAPeak, 0.7);
    v.host.controller->setParamNormalized(kVoiceBPeak, 0.55);
    auto voices = writeViewPng(v.voices, "view-DoublerDisplay.png");
    EXPECT_EQ(voices->pixel(3, 3), (CColor{20, 17, 15, 255}));
    EXPECT_GT(shareNotColored(*voices, CRect(10, 0, 370, 100), CColor{20, 17, 15, 255}), 0.03) << "voice A";

    Views m(Box{0, 0, 122, 103});
    for (ParamID id : {kInputPeak, kOutputPeak, kVoiceAPeak, kVoiceBPeak}) {
        m.host.controller->setParamNormalized(id, 0.9 - 0.2 * (id - kInputPeak));
    }
    auto meters = writeViewPng(m.meters, "view-DoublerMeters.png");
    EXPECT_EQ(meters->pixel(10, 13), (CColor{249, 101, 30, 255})) << "the input bar";
    EXPECT_EQ(meters->pixel(112, 13), (CColor{64, 47, 36, 255})) << "beyond it, its background";
    EXPECT_EQ(meters->pixel(10, 85), (CColor{230, 160, 55, 255})) << "voice B's bar";
    EXPECT_EQ(meters->pixel(60, 85), (CColor{64, 47, 36, 255})) << "30 % of 108 ends at 39";
}

}  // namespace
}  // namespace zantrel::test
