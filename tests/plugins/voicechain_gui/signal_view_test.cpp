// The voice chain's signal views through the recording context: the meter
// panel's bars as drawn, the dynamics graph's static curve with its knee
// against the gain computer's formula, and the response graph's curve.
// Then what no host
// should hand a view but a careless one may: values that are not numbers or
// lie outside 0..1, and views too small for their plot.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/lib/recording_context.h"
#include "platform/vst3/sdk/editcontroller.h"
#include "plugins/voicechain/signal_view.h"
#include "plugins/voicechain/voice_editor.h"
#include "tests/platform/gui_support/view_pictures.h"
#include "tests/support/numbers.h"

namespace zantrel::test {
namespace {

using namespace VSTGUI;
using namespace Steinberg;
using namespace Steinberg::Vst;
namespace colors = signalViewColors;

// Values as a host left them on the controller, any number at all.
class ValueController : public EditController {
public:
    ParamValue getParamNormalized(ParamID id) override {
        const auto it = values.find(id);
        return it != values.end() ? it->second : 0.0;
    }
    std::map<ParamID, double> values;
};

struct View {
    View(SignalView::Mode mode, CRect rect, std::map<ParamID, double> values) : view(rect, mode, controller) {
        controller->values = std::move(values);
    }
    ~View() { controller->release(); }
    std::vector<DrawCall> draw() { return recordView(view); }
    std::vector<std::string> rows() { return recordViewRows(view); }
    ValueController* controller = new ValueController;
    SignalView view;
};

std::vector<double> rgba(const CColor& c) { return {double(c.red), double(c.green), double(c.blue), double(c.alpha)}; }

// The curve's points: the segments after the last width change, each
// starting where the one before ended.
std::vector<CPoint> curvePoints(const std::vector<DrawCall>& calls, size_t segments) {
    size_t from = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name == "setLineWidth") from = i + 1;
    }
    std::vector<CPoint> points;
    for (size_t i = from; i < calls.size(); ++i) {
        if (calls[i].name != "drawLine") continue;
        const auto& v = calls[i].values;
        if (points.empty()) {
            points.emplace_back(v[0], v[1]);
        } else {
            EXPECT_EQ(CPoint(v[0], v[1]), points.back()) << "segment " << points.size() << " starts where the last ended";
        }
        points.emplace_back(v[2], v[3]);
    }
    EXPECT_EQ(points.size(), segments + 1);
    return points;
}

// Plot area of the views below: (0, 0, 420, 220) inset by 10.
const CRect kRect{0, 0, 420, 220};
constexpr double X0 = 10, Y0 = 10, X1 = 410, Y1 = 210, W = 400, H = 200;

TEST(SignalMeters, DrawThreeBarsWithBackgroundsAndOutlines) {
    struct Case {
        double input, output, reduction;  // as the controller holds them
        double shown[3];                  // the fractions drawn
    };
    const Case cases[] = {
        {0.0, 0.0, 0.0, {0, 0, 0}},
        {0.25, 0.5, 1.0, {0.25, 0.5, 1}},
        {1.5, kNaN, -0.2, {1, 0, 0}},  // above 1 a full bar only; no number, none
        {kInf, -kInf, 0.75, {0, 0, 0.75}},
    };
    for (const Case& c : cases) {
        View meters(SignalView::meterPanel, kRect, {{10, c.input}, {11, c.output}, {12, c.reduction}});
        std::vector<std::string> expected = {drawRow("setFillColor", rgba(colors::background)),
                                             drawRow("drawRect", {0, 0, 420, 220}, "filled"),
                                             drawRow("setLineWidth", {1}), drawRow("setFrameColor", rgba(colors::grid))};
        for (int k = 0; k < 3; ++k) {
            const double y = Y0 + 10 + 41 * k;
            expected.push_back(drawRow("setFillColor", rgba(colors::barBackground)));
            expected.push_back(drawRow("drawRect", {X0, y, X1, y + 18}, "filled"));
            expected.push_back(drawRow("setFillColor", rgba(k < 2 ? colors::dynamicsCurve : colors::responseCurve)));
            expected.push_back(drawRow("drawRect", {X0, y, X0 + W * c.shown[k], y + 18}, "filled"));
            expected.push_back(drawRow("setFrameColor", rgba(colors::barOutline)));
            expected.push_back(drawRow("setLineWidth", {1}));
            expected.push_back(drawRow("drawRect", {X0, y, X1, y + 18}, "stroked"));
        }
        EXPECT_EQ(meters.rows(), expected) << c.input << " " << c.output << " " << c.reduction;
    }
}

// The grid every graph draws first, then the line width of its curves.
std::vector<std::string> expectedGrid() {
    std::vector<std::string> out = {drawRow("setFillColor", rgba(colors::background)),
                                    drawRow("drawRect", {0, 0, 420, 220}, "filled"), drawRow("setLineWidth", {1}),
                                    drawRow("setFrameColor", rgba(colors::grid))};
    for (int k = 0; k <= 4; ++k) {
        out.push_back(drawRow("drawLine", {X0 + W * k / 4, Y0, X0 + W * k / 4, Y1}));
        out.push_back(drawRow("drawLine", {X0, Y0 + H * k / 4, X1, Y0 + H * k / 4}));
    }
    out.push_back(drawRow("setLineWidth", {2.5}));
    return out;
}

TEST(SignalGraphs, BothDrawTheFourByFourGridFirst) {
    for (SignalView::Mode mode : {SignalView::responseGraph, SignalView::dynamicsGraph}) {
        View graph(mode, kRect, {});
        const auto rows = graph.rows();
        const auto grid = expectedGrid();
        ASSERT_GE(rows.size(), grid.size());
        EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + static_cast<long>(grid.size())), grid);
    }
}

// Threshold and ratio as normalised values; the curve must follow the hard
// knee: the input up to the threshold, 1/ratio dB per dB above it.
TEST(DynamicsGraph, FollowsTheHardKneeStaticCurve) {
    struct Case {
        double threshold, ratio;  // normalised
        double lastOutputDb;      // the point at 0 dB in
        const char* what;
    };
    const Case cases[] = {
        {0.7, 2.0 / 11, -18 + 18 / 3.0, "defaults: -18 dB, 3:1"},
        {0.5, 0.0, 0, "ratio 1: the unity line"},
        {1.0, 0.5, 0, "threshold 0 dB: the unity line"},
        {0.0, 1.0, -55, "-60 dB at 12:1: every point above the first compressed"},
        {0.5, 1.0, -30 + 30 / 12.0, "-30 dB at 12:1"},
    };
    for (const Case& c : cases) {
        View graph(SignalView::dynamicsGraph, kRect, {{2, c.threshold}, {3, c.ratio}});
        const auto calls = graph.draw();
        const double t = 60 * c.threshold - 60, r = 1 + 11 * c.ratio;
        const double thresholdX = X0 + W * (t + 60) / 60;
        const std::vector<std::string> lines = {
            drawRow("setFrameColor", rgba(colors::unityLine)), drawRow("drawLine", {X0, Y1, X1, Y0}),
            drawRow("setFrameColor", rgba(colors::thresholdLine)), drawRow("setLineWidth", {1}),
            drawRow("drawLine", {thresholdX, Y0, thresholdX, Y1}), drawRow("setFrameColor", rgba(colors::dynamicsCurve)),
            drawRow("setLineWidth", {2.5})};
        const size_t gridCalls = expectedGrid().size();
        ASSERT_GE(calls.size(), gridCalls + lines.size()) << c.what;
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(calls[gridCalls + i].toString(), lines[i]) << c.what;

        const auto points = curvePoints(calls, 100);
        for (size_t j = 0; j < points.size(); ++j) {
            const double in = 0.6 * static_cast<double>(j) - 60;
            const double out = in <= t ? in : t + (in - t) / r;
            EXPECT_NEAR(points[j].x, X0 + W * static_cast<double>(j) / 100, 1e-9) << c.what;
            EXPECT_NEAR(points[j].y, Y1 - H * (out + 60) / 60, 1e-9) << c.what << ", point " << j;
        }
        EXPECT_NEAR(points.back().y, Y1 - H * (c.lastOutputDb + 60) / 60, 1e-9) << c.what;
    }
}

TEST(DynamicsGraph, BendsAtTheThresholdAndNowhereElse) {
    View graph(SignalView::dynamicsGraph, kRect, {{2, 0.5}, {3, 1.0}});  // -30 dB, 12:1
    const auto points = curvePoints(graph.draw(), 100);
    for (size_t j = 1; j < points.size(); ++j) {
        const double slope = (points[j - 1].y - points[j].y) / (points[j].x - points[j - 1].x) * (W / H);
        EXPECT_NEAR(slope, j <= 50 ? 1.0 : 1.0 / 12, 1e-9) << "segment " << j << " (the knee at point 50, -30 dB)";
    }
}

// The curve the graph promises, in dB: the first-order high-pass magnitude
// plus the presence shelf around 2.6 kHz.
double promisedDb(double hz, double highPassHz, double presenceDb) {
    return 20 * std::log10(hz / std::hypot(hz, highPassHz)) + presenceDb * hz * hz / (hz * hz + 2600.0 * 2600.0);
}

TEST(ResponseGraph, PlotsHighPassAndPresenceOnALogAxisClippedToItsRange) {
    struct Case {
        double highPass, presence;  // normalised
    };
    for (const Case& c : {Case{1.0, 0.5}, Case{0.2, 1.0}, Case{0.0, 0.0}, Case{0.5, 0.75}, Case{1.0, 0.0}}) {
        View graph(SignalView::responseGraph, kRect, {{0, c.highPass}, {6, c.presence}});
        const auto points = curvePoints(graph.draw(), 128);
        ASSERT_EQ(points.size(), 129u);
        const double highPassHz = 20 + 300 * c.highPass, presenceDb = 24 * c.presence - 12;
        for (size_t j = 0; j < points.size(); ++j) {
            const double u = static_cast<double>(j) / 128;
            const double db = promisedDb(40 * std::pow(400.0, u), highPassHz, presenceDb);
            const double value = db < -24 ? 0.0 : std::min(db, 12.0) + 24;
            EXPECT_NEAR(points[j].x, X0 + W * u, 1e-9);
            EXPECT_NEAR(points[j].y, Y1 - H * value / 36, 1e-9)
                << "point " << j << ", high-pass " << highPassHz << " Hz, presence " << presenceDb << " dB";
        }
    }
}

// Presence 0 dB: the first-order high-pass alone, about -18.1 dB at 40 Hz
// with a 320 Hz cut-off; at the top of the axis it is all but flat.
TEST(ResponseGraph, AtPresenceZeroIsTheFirstOrderHighPass) {
    View graph(SignalView::responseGraph, kRect, {{0, 1.0}, {6, 0.5}});
    const auto points = curvePoints(graph.draw(), 128);
    ASSERT_EQ(points.size(), 129u);
    EXPECT_NEAR((Y1 - points[0].y) / H * 36 - 24, -18.13, 0.005);
    EXPECT_NEAR((Y1 - points[128].y) / H * 36 - 24, 0.0, 0.002);
}

// Values a host should never leave but a careless one might: every number
// drawn stays finite and inside the view; a value that is no number draws
// as 0 and one outside 0..1 as the nearer end.
TEST(SignalViewValues, NonFiniteAndOutOfRangeValuesDrawAsTheirNearestValidValue) {
    struct Case {
        double given, drawnAs;
    };
    const Case cases[] = {{kNaN, 0.0}, {kInf, 0.0}, {-kInf, 0.0}, {1.5, 1.0}, {-0.5, 0.0}, {1e308, 1.0}};
    for (SignalView::Mode mode : {SignalView::responseGraph, SignalView::dynamicsGraph, SignalView::meterPanel}) {
        for (const Case& c : cases) {
            std::map<ParamID, double> given, valid;
            for (ParamID id = 0; id <= 12; ++id) given[id] = c.given, valid[id] = c.drawnAs;
            View odd(mode, kRect, given), plain(mode, kRect, valid);
            const auto calls = odd.draw();
            EXPECT_EQ(firstCallDifference(calls, plain.draw(), 0.0), "") << "mode " << mode << ", value " << c.given;
            for (const DrawCall& call : calls) {
                for (double v : call.values) EXPECT_TRUE(std::isfinite(v)) << call.toString();
            }
        }
    }
}

// A view smaller than its plot's insets draws its background and nothing
// else, and no view draws outside its own rectangle: the bars of a meter
// panel too short for them are cut at its edge, not drawn over its
// neighbours.
TEST(SignalViewSizes, NothingLeavesTheViewAndAViewWithoutPlotAreaShowsItsBackground) {
    for (SignalView::Mode mode : {SignalView::responseGraph, SignalView::dynamicsGraph, SignalView::meterPanel}) {
        for (const CRect& rect : {CRect(0, 0, 1, 1), CRect(30, 40, 30, 40), CRect(5, 5, 25, 300), CRect(5, 5, 300, 25)}) {
            View tiny(mode, rect, {{10, 1.0}});
            EXPECT_EQ(tiny.rows(), (std::vector<std::string>{drawRow("setFillColor", rgba(colors::background)),
                                                             drawRow("drawRect", {rect.left, rect.top, rect.right, rect.bottom},
                                                                     "filled")}))
                << "mode " << mode;
        }
        const CRect shortPanel(20, 30, 320, 90);
        View view(mode, shortPanel, {{10, 1.0}, {11, 1.0}, {12, 1.0}});
        RecordingDrawContext context;
        view.view.draw(&context);
        EXPECT_EQ(context.getDeviceClip(), shortPanel) << "mode " << mode;
    }
}

TEST(SignalViewNames, EachNameMakesItsModeWithIdleCallsAndOthersNone) {
    auto* controller = new ValueController;
    struct Case {
        const char* name;
        int mode;  // -1: no view
    };
    const Case cases[] = {{"ResponseGraph", SignalView::responseGraph}, {"DynamicsGraph", SignalView::dynamicsGraph},
                          {"SignalMeters", SignalView::meterPanel},     {"responsegraph", -1},
                          {"SignalMeters ", -1},                         {"FxGraph", -1},
                          {"", -1},                                      {nullptr, -1}};
    for (const Case& c : cases) {
        std::unique_ptr<CView> first(voiceCreateCustomView(c.name, controller));
        std::unique_ptr<CView> second(voiceCreateCustomView(c.name, controller));
        const char* shown = c.name != nullptr ? c.name : "(null)";
        if (c.mode < 0) {
            EXPECT_EQ(first, nullptr) << shown;
            continue;
        }
        auto* view = dynamic_cast<SignalView*>(first.get());
        ASSERT_NE(view, nullptr) << shown;
        EXPECT_EQ(view->getMode(), c.mode) << shown;
        EXPECT_TRUE(view->wantsIdle());
        EXPECT_EQ(view->getViewSize(), CRect(0, 0, 1, 1));
        EXPECT_NE(first.get(), second.get()) << "a new view each time";
    }
    EXPECT_EQ(voiceCreateCustomView("ResponseGraph", nullptr), nullptr);
    controller->release();
}

}  // namespace
}  // namespace zantrel::test
