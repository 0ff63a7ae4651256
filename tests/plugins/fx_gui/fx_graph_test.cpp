// The effect graph through the recording context: the frame for several view
// sizes, each kind's picture at a few settings as drawn calls with their
// exact coordinates, the colours, the order values are read in, and the
// read-outs of meter values (0, 1, between notes, and values that are not a
// meter's at all).

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "dsp/fx_kind.h"
#include "platform/vst3/sdk/editcontroller.h"
#include "plugins/fx/fx_graph.h"
#include "tests/platform/gui_support/view_pictures.h"
#include "tests/support/numbers.h"

namespace zantrel::test {
namespace {

using namespace VSTGUI;
using namespace Steinberg;
using namespace Steinberg::Vst;

// Values as a host left them on the controller, any number at all, and the
// order the view read them in.
class ValueController : public EditController {
public:
    // Logs every ID read, in order, and returns whatever value was stored, including NaN and
    // values outside 0 to 1. An ID that was never set reads as 0.0.
    ParamValue getParamNormalized(ParamID id) override {
        reads.push_back(id);
        const auto it = values.find(id);
        return it != values.end() ? it->second : 0.0;
    }
    std::map<ParamID, double> values;
    std::vector<ParamID> reads;
};

// Builds one graph view on its own value controller with the given values stored on it.
struct Graph {
    Graph(FxKind kind, CRect rect, std::map<ParamID, double> values) : view(rect, controller, kind) {
        controller->values = std::move(values);
    }
    // Releases the controller made by new in the member initializer.
    ~Graph() { controller->release(); }
    // Clears the read log first, so each draw's read order is checked on its own, then returns the
    // calls the recording context captured.
    std::vector<DrawCall> draw() {
        controller->reads.clear();
        return recordView(view);
    }
    // Declared before view on purpose. Members initialize in declaration order, so the controller
    // exists when view's constructor receives it; swapping the two would pass a null pointer.
    ValueController* controller = new ValueController;
    FxGraph view;
};

// Formats an expected call through DrawCall::toString, so expected and recorded calls compare as
// the same strings.
std::string row(const char* name, std::vector<double> values, const std::string& text = {}) {
    return DrawCall{name, std::move(values), text, {}}.toString();
}

// Up to count rows starting at index from. The default SIZE_MAX means to the end.
std::vector<std::string> rows(const std::vector<DrawCall>& calls, size_t from = 0, size_t count = SIZE_MAX) {
    std::vector<std::string> out;
    for (size_t i = from; i < calls.size() && out.size() < count; ++i) out.push_back(calls[i].toString());
    return out;
}

// The frame as every kind draws it first, written out from its definition.
std::vector<std::string> expectedFrame(double l, double t, double r, double b) {
    // Sixteen calls in all: fill colour and filled background, grid colour and width 1, seven
    // vertical lines at eighths inset 12 from top and bottom, three horizontal lines at quarters
    // inset 10 from the sides, then the curve colour and width 2.
    const double w = r - l, h = b - t;
    std::vector<std::string> out = {row("setFillColor", {13, 17, 20, 255}), row("drawRect", {l, t, r, b}, "filled"),
                                    row("setFrameColor", {48, 62, 64, 255}), row("setLineWidth", {1})};
    // At width 680, k = 1 gives x = 85, running from y 12 to 200 on a 212-high area.
    for (int k = 1; k <= 7; ++k) out.push_back(row("drawLine", {l + w * k / 8, t + 12, l + w * k / 8, b - 12}));
    for (int k = 1; k <= 3; ++k) out.push_back(row("drawLine", {l + 10, t + h * k / 4, r - 10, t + h * k / 4}));
    out.push_back(row("setFrameColor", {248, 101, 29, 255}));
    out.push_back(row("setLineWidth", {2}));
    return out;
}

// 4 setup calls, 7 vertical lines, 3 horizontal lines and 2 curve settings.
constexpr size_t kFrameCalls = 16;

TEST(FxGraphFrame, DividesTheFullWidthInEighthsAndKeepsItsInsetsAtAnySize) {
    struct Case {
        CRect rect;
        std::vector<std::string> firstRows;  // the first lines written out by hand
    };
    // Second row worked through: the width is 680, so the first vertical x is 20 + 85 = 105 and
    // runs from 52 + 12 to 264 − 12. The first horizontal y is 52 + 212/4 = 105, running from 30
    // to 690.
    const Case cases[] = {
        {{0, 0, 680, 212}, {row("drawLine", {85, 12, 85, 200}), row("drawLine", {10, 53, 670, 53})}},
        {{20, 52, 700, 264}, {row("drawLine", {105, 64, 105, 252}), row("drawLine", {30, 105, 690, 105})}},
        // Lower than 24: the vertical lines run upwards; nothing is clamped.
        {{10, 20, 110, 40}, {row("drawLine", {22.5, 32, 22.5, 28}), row("drawLine", {20, 25, 100, 25})}},
        // Narrower than 20: the horizontal lines run leftwards.
        {{5, 5, 20, 105}, {row("drawLine", {6.875, 17, 6.875, 93}), row("drawLine", {15, 30, 10, 30})}},
        {{0, 0, 0, 0}, {row("drawLine", {0, 12, 0, -12}), row("drawLine", {10, 0, -10, 0})}},
    };
    for (const Case& c : cases) {
        Graph graph(FxKind::reverb, c.rect, {});
        const auto calls = graph.draw();
        const auto frame = rows(calls, 0, kFrameCalls);
        EXPECT_EQ(frame, expectedFrame(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom));
        ASSERT_GE(frame.size(), 12u);
        // Index 4 is the first vertical line and index 11 the first horizontal one, after 4 setup
        // calls and 7 verticals.
        EXPECT_EQ(frame[4], c.firstRows[0]);
        EXPECT_EQ(frame[11], c.firstRows[1]);
        // Even the zero-size area must produce only finite coordinates.
        for (const DrawCall& call : calls) {
            for (double v : call.values) EXPECT_TRUE(std::isfinite(v)) << call.toString();
        }
    }
}

TEST(FxGraphFrame, EveryKindDrawsTheFrameFirst) {
    for (FxKind kind : {FxKind::harmony, FxKind::equalizer, FxKind::autoKey, FxKind::vocoder, FxKind::compressor,
                        FxKind::deEsser, FxKind::radioVoice, FxKind::autoWah, FxKind::reverb, FxKind::robotVox,
                        FxKind::tremolo}) {
        // The offset area at (3, 4) checks that the frame adds the view's origin for every kind.
        Graph graph(kind, {3, 4, 403, 204}, {});
        EXPECT_EQ(rows(graph.draw(), 0, kFrameCalls), expectedFrame(3, 4, 403, 204)) << fxSpec(kind).name;
    }
}

// The curve after the frame: its lines, checked to join up from the anchor
// and to step along x as the curve formula says.
std::vector<CPoint> curvePoints(const std::vector<DrawCall>& calls, CPoint anchor, int segments, double l, double w) {
    // Collects the drawLine calls after the frame. They must chain from the anchor, and the k-th
    // end x must be l + 12 + (w − 24)·k/segments, compared exactly. With w 680 and 159 segments,
    // each step is 656/159.
    std::vector<CPoint> points;
    std::vector<DrawCall> lines;
    for (size_t i = kFrameCalls; i < calls.size(); ++i) {
        if (calls[i].name == "drawLine") lines.push_back(calls[i]);
    }
    EXPECT_EQ(lines.size(), static_cast<size_t>(segments));
    CPoint previous = anchor;
    for (size_t k = 0; k < lines.size(); ++k) {
        const auto& v = lines[k].values;
        EXPECT_EQ(CPoint(v[0], v[1]), previous) << "segment " << k + 1 << " starts where the last ended";
        EXPECT_EQ(v[2], l + 12 + (w - 24) * static_cast<double>(k + 1) / segments);
        previous = {v[2], v[3]};
        points.push_back(previous);
    }
    return points;
}

// An independent magnitude: the cookbook biquads evaluated with complex numbers.
struct Section {
    // One biquad's coefficients. magnitude evaluates |H(z)| at z = e^(−j·2π·hz/44100), a 44.1 kHz
    // sample rate.
    double b0, b1, b2, a0, a1, a2;
    double magnitude(double hz) const {
        const std::complex<double> z = std::polar(1.0, -6.283185307179586 * hz / 44100);
        return std::abs((b0 + b1 * z + b2 * z * z) / (a0 + a1 * z + a2 * z * z));
    }
};
// Frequencies below 10 Hz, negatives included, become 10 Hz, and the top is held at 19845 Hz,
// which is 0.45 of 44100.
double omega(double hz) { return 6.283185307179586 * std::clamp(hz < 10 ? 10.0 : hz, 10.0, 19845.0) / 44100; }
Section highPass(double hz) {
    // Dividing sin by √2 gives the alpha for Q = 1/√2.
    const double w = omega(hz), a = std::sin(w) / 1.41421356, c = std::cos(w);
    return {(1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a};
}
Section lowPass(double hz) {
    const double w = omega(hz), a = std::sin(w) / 1.41421356, c = std::cos(w);
    return {(1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a};
}
// One formula serves both shelves: s flips the signs between low and high. A = 10^(dB/40), and
// beta sets a shelf slope of 1.
Section shelf(double hz, double db, bool high) {
    const double w = omega(hz), A = std::pow(10, db / 40), c = std::cos(w), s = high ? -1 : 1;
    const double beta = 2 * std::sqrt(A) * std::sin(w) / std::sqrt(2.0);
    return {A * ((A + 1) - s * (A - 1) * c + beta), s * 2 * A * ((A - 1) - s * (A + 1) * c),
            A * ((A + 1) - s * (A - 1) * c - beta), (A + 1) + s * (A - 1) * c + beta, -s * 2 * ((A - 1) + s * (A + 1) * c),
            (A + 1) + s * (A - 1) * c - beta};
}
// Q is floored at 0.1 before alpha is formed.
Section bell(double hz, double db, double q) {
    const double w = omega(hz), A = std::pow(10, db / 40), a = std::sin(w) / (2 * std::max(q, 0.1)), c = std::cos(w);
    return {1 + a * A, -2 * c, 1 - a * A, 1 + a / A, -2 * c, 1 - a / A};
}
// The band pass has unit gain at its centre, and its Q is floored at 0.3.
Section bandPass(double hz, double q) {
    const double w = omega(hz), a = std::sin(w) / (2 * std::max(q, 0.3)), c = std::cos(w);
    return {a, 0, -a, 1 + a, -2 * c, 1 - a};
}

// Turns a normalized value into the control's plain value through the kind's own spec, as the
// graph has to.
double plainOf(FxKind kind, ParamID id, double normalized) { return fxDenormalize(fxSpec(kind).controls[id], normalized); }

// kArea and the L, T, R, B, W and H constants describe the same 680×212 rectangle at the origin.
const CRect kArea{0, 0, 680, 212};
constexpr double L = 0, T = 0, R = 680, B = 212, W = 680, H = 212;

TEST(FxGraphCurves, EqualizerFollowsItsFourSectionsWithinPlusMinus24Db) {
    struct Case {
        std::map<ParamID, double> values;
        const char* what;
    };
    const Case cases[] = {
        {{{0, 0.0}, {1, 0.5}, {2, 0.5}, {3, 0.5}, {4, 0.5}, {5, 0.1}, {6, 0.5}, {7, 0.5}}, "flat, high pass at 20 Hz"},
        {{{0, 0.0}, {1, 0.5}, {2, 0.5}, {3, 0.5}, {4, 0.5}, {5, 0.1}, {6, 0.3}, {7, 1.0}}, "air +18 dB"},
        {{{0, 1.0}, {1, 0.2}, {2, 1.0}, {3, 0.4}, {4, 0.0}, {5, 0.9}, {6, 0.5}, {7, 0.5}}, "high pass 2 kHz, cuts"},
    };
    for (const Case& c : cases) {
        Graph graph(FxKind::equalizer, kArea, c.values);
        const auto calls = graph.draw();
        // The view reads ID 5 before ID 4; the test pins this exact order.
        EXPECT_EQ(graph.controller->reads, (std::vector<ParamID>{0, 1, 2, 3, 5, 4, 6, 7})) << c.what;
        const auto points = curvePoints(calls, {L + 12, B - 12}, 159, L, W);
        auto p = [&](ParamID id) { return plainOf(FxKind::equalizer, id, c.values.at(id)); };
        const Section sections[] = {highPass(p(0)), shelf(p(1), p(2), false), bell(p(3), p(4), p(5)), shelf(p(6), p(7), true)};
        for (size_t k = 0; k < points.size(); ++k) {
            // The points are log-spaced from 30 Hz; the last, k + 1 = 159, is 30·600 = 18 kHz.
            const double hz = 30 * std::pow(600.0, (k + 1) / 159.0);
            double response = 1;
            for (const Section& s : sections) response *= s.magnitude(hz);
            // The response is floored at 1e-9 before the logarithm so that a zero gives no −∞,
            // then clamped to ±24 dB.
            const double db = std::clamp(20 * std::log10(std::max(response, 1e-9)), -24.0, 24.0);
            // 0 dB lies on the centre line at 106, and ±24 dB moves 0.42·212 ≈ 89 up or down.
            EXPECT_NEAR(points[k].y, T + H / 2 - db / 24 * 0.42 * H, 1e-9) << c.what << ", point " << k + 1;
            EXPECT_GE(points[k].y, T + H / 2 - 0.42 * H - 1e-12);
            EXPECT_LE(points[k].y, T + H / 2 + 0.42 * H + 1e-12);
        }
    }
    // The flat case runs on the centre line once past the high pass; the air
    // shelf lifts the top end by 18 of 24 dB; the 2 kHz high pass sits on the floor.
    Graph flat(FxKind::equalizer, kArea, cases[0].values);
    // Point 100 sits near 1.7 kHz, far above a 20 Hz high pass, so the curve is on the centre
    // line.
    EXPECT_NEAR(curvePoints(flat.draw(), {12, 200}, 159, 0, 680)[100].y, 106, 0.05);
    Graph air(FxKind::equalizer, kArea, cases[1].values);
    // The last point at 18 kHz with +18 dB sits 18/24 of 89 above the centre, about 39.2.
    EXPECT_NEAR(curvePoints(air.draw(), {12, 200}, 159, 0, 680)[158].y, 106 - 0.42 * 212 * 18 / 24, 0.5);
    Graph cut(FxKind::equalizer, kArea, cases[2].values);
    // The first point, near 31 Hz, lies far below a 2 kHz high pass, so it clamps to −24 dB,
    // exactly 106 + 89.04.
    EXPECT_EQ(curvePoints(cut.draw(), {12, 200}, 159, 0, 680)[0].y, 106 + 0.42 * 212);
}

TEST(FxGraphCurves, RadioVoiceAndAutoWahStayWithinTheirPlot) {
    struct Case {
        FxKind kind;
        std::map<ParamID, double> values;
        double peakAbout;  // the highest point as a share of the plot height
    };
    // Evaluates to 1, the normalized top of the low-cut row.
    const double thousandLow = std::log(1000.0 / 80) / std::log(12.5);  // low cut at 1000 Hz
    const Case cases[] = {
        {FxKind::radioVoice, {{1, thousandLow}, {2, 0.0}}, 0.5},  // both at 1000 Hz: -3 dB each
        {FxKind::radioVoice, {{1, 0.0}, {2, 1.0}}, 1.0},
        {FxKind::autoWah, {{1, 0.5}, {3, 0.0}}, 1.0},  // Q 0.3, a broad hill
        {FxKind::autoWah, {{1, 0.2}, {3, 1.0}}, 1.0},
    };
    for (const Case& c : cases) {
        Graph graph(c.kind, kArea, c.values);
        const auto calls = graph.draw();
        const std::vector<ParamID> reads = c.kind == FxKind::radioVoice ? std::vector<ParamID>{1, 2} : std::vector<ParamID>{1, 3};
        EXPECT_EQ(graph.controller->reads, reads);
        const auto points = curvePoints(calls, {L + 12, B - 12}, 159, L, W);
        std::vector<Section> sections;
        if (c.kind == FxKind::radioVoice) {
            sections = {highPass(plainOf(c.kind, 1, c.values.at(1))), lowPass(plainOf(c.kind, 2, c.values.at(2)))};
        } else {
            sections = {bandPass(plainOf(c.kind, 1, c.values.at(1)), plainOf(c.kind, 3, c.values.at(3)))};
        }
        double top = B;
        for (size_t k = 0; k < points.size(); ++k) {
            // Log-spaced from 60 Hz up to 12 kHz at the last point.
            const double hz = 60 * std::pow(200.0, (k + 1) / 159.0);
            double response = 1;
            for (const Section& s : sections) response *= s.magnitude(hz);
            // The linear response is clamped to 0 to 1 and spans H − 28 above B − 12.
            EXPECT_NEAR(points[k].y, B - 12 - std::clamp(response, 0.0, 1.0) * (H - 28), 1e-9);
            EXPECT_GE(points[k].y, B - 12 - (H - 28)) << "never above the plot";
            top = std::min(top, points[k].y);
        }
        EXPECT_NEAR((B - 12 - top) / (H - 28), c.peakAbout, 0.05);
    }
}

TEST(FxGraphCurves, CompressorTransferCurveWithKneeAndGainReductionBar) {
    struct Case {
        double threshold, ratio, knee, reduction;
    };
    // The ratio row maps to 1 + 19·x, so 0 gives 1:1 and 1 gives 20:1. The threshold is 60·x − 60
    // dB, so 0.5 gives −30 dB, and the knee is 24·x dB. A NaN meter shows no bar.
    const Case cases[] = {{0.5, 0.0, 0.0, 0.0}, {0.5, 1.0, 0.0, 1.0}, {0.5, 19.0 / 19, 1.0, 0.4}, {0.2, 0.3, 0.25, kNaN}};
    for (const Case& c : cases) {
        Graph graph(FxKind::compressor, kArea, {{0, c.threshold}, {1, c.ratio}, {2, c.knee}, {15, c.reduction}});
        const auto calls = graph.draw();
        EXPECT_EQ(graph.controller->reads, (std::vector<ParamID>{0, 1, 2, 15}));
        const auto points = curvePoints(calls, {L + 12, B - 14}, 139, L, W);
        const double t = 60 * c.threshold - 60, r = 1 + 19 * c.ratio, knee = 24 * c.knee;
        for (size_t k = 0; k < points.size(); ++k) {
            const double in = 60.0 * (k + 1) / 139 - 60, over = in - t;
            // Within ±knee/2 of the threshold the reduction is quadratic, otherwise hard; a knee
            // of 0.01 dB or less counts as hard. With knee 24 and over 0, that is 12²/48 = 3 dB.
            const double reduction = knee > 0.01 && -knee / 2 < over && over < knee / 2
                                         ? (over + knee / 2) * (over + knee / 2) / (2 * knee)
                                         : std::max(over, 0.0);
            // Input −60 to 0 dB maps onto the plot from B − 14 upward over H − 28. Output is input
            // minus reduction·(1 − 1/r).
            EXPECT_EQ(points[k].y, B - 14 - ((in - reduction * (1 - 1 / r) + 60) / 60) * (H - 28)) << k + 1;
        }
        const double bar = std::isfinite(c.reduction) ? c.reduction : 0.0;
        // The last two calls are the meter bar, 8 wide at the right edge, rising from B − 15 by
        // reduction·(H − 30).
        EXPECT_EQ(rows(calls, calls.size() - 2),
                  (std::vector<std::string>{row("setFillColor", {96, 212, 198, 255}),
                                            row("drawRect", {R - 18, B - 15 - bar * (H - 30), R - 10, B - 15}, "filled")}));
    }
    // Knee 0 and ratio 1: the diagonal to the top right corner of the plot.
    Graph straight(FxKind::compressor, kArea, {{0, 0.5}, {1, 0.0}, {2, 0.0}});
    // Ratio 1 removes no gain, so the last point at 0 dB input reaches the plot's top right.
    EXPECT_EQ(curvePoints(straight.draw(), {12, 198}, 139, 0, 680).back(), CPoint(R - 12, B - 14 - (H - 28)));
}

TEST(FxGraphCurves, DeEsserLineOnALogAxisFromOneToSixteenKilohertz) {
    struct Case {
        double frequency, u, reduction;
    };
    // 2.772588722239781 is ln 16, so u is a position on a 1 to 16 kHz log axis. Frequency 0 gives
    // u = 0.25, which is 2 kHz, and 1 gives 12 kHz. A NaN u marks the middle case, worked out
    // below as √(2·12) kHz.
    const Case cases[] = {{0.0, 0.25, 0.0}, {1.0, std::log(12.0) / 2.772588722239781, 1.0}, {0.5, kNaN, 0.5}};
    for (const Case& c : cases) {
        Graph graph(FxKind::deEsser, kArea, {{0, c.frequency}, {15, c.reduction}});
        const auto calls = graph.draw();
        const double u = std::isnan(c.u) ? std::log(2 * std::sqrt(6.0)) / 2.772588722239781 : c.u;
        const double x = L + 12 + u * (W - 24);
        // After the frame come only the teal vertical line at that frequency and the meter bar.
        EXPECT_EQ(rows(calls, kFrameCalls),
                  (std::vector<std::string>{row("setFrameColor", {96, 212, 198, 255}), row("drawLine", {x, T + 10, x, B - 10}),
                                            row("setFillColor", {96, 212, 198, 255}),
                                            row("drawRect", {R - 18, B - 15 - c.reduction * (H - 30), R - 10, B - 15}, "filled")}));
    }
}

TEST(FxGraphCurves, ReverbDecaysAfterItsPredelay) {
    for (const double predelay : {0.0, 1.0, 0.5}) {
        for (const double decay : {0.0, 0.3}) {
            Graph graph(FxKind::reverb, kArea, {{0, predelay}, {2, decay}});
            const auto calls = graph.draw();
            // Decay (ID 2) is read before predelay (ID 0).
            EXPECT_EQ(graph.controller->reads, (std::vector<ParamID>{2, 0}));
            const auto points = curvePoints(calls, {L + 12, B - 13}, 149, L, W);
            // Decay runs from 0.25 to 8 seconds and predelay from 0 to 120 ms, given here in
            // seconds. The curve falls by 60 dB after d seconds, plotted over 0 to 4 seconds.
            const double d = 0.25 + 7.75 * decay, p = 120 * predelay / 1000;
            for (size_t k = 0; k < points.size(); ++k) {
                const double tau = ((k + 1) / 149.0) * 4;
                const double a = tau < p ? 0 : std::pow(10, -3 * (tau - p) / d);
                EXPECT_EQ(points[k].y, B - 13 - a * (H - 35));
            }
            if (predelay == 1.0) {
                // Point 4 lies at τ = 4·4/149 ≈ 0.107 s, still inside the 0.12 s predelay, so it
                // is on the floor.
                EXPECT_EQ(points[3].y, B - 13) << "silent until 0.12 s";
            }
            if (predelay == 0.0 && decay > 0) {
                // At τ ≈ 0.027 s with d = 2.575, a ≈ 10^(−0.031) ≈ 0.93, above the 0.9 bound.
                EXPECT_LT(points[0].y, B - 13 - 0.9 * (H - 35)) << "almost full height at once";
            }
        }
    }
}

TEST(FxGraphCurves, RobotVoxAndTremoloReadDepthAtEveryPoint) {
    for (const FxKind kind : {FxKind::robotVox, FxKind::tremolo}) {
        for (const double depth : {0.0, 0.5, 1.0}) {
            Graph graph(kind, kArea, {{1, depth}});
            const auto calls = graph.draw();
            // Depth, ID 1, is read afresh for each of the 159 points.
            EXPECT_EQ(graph.controller->reads, std::vector<ParamID>(159, 1));
            const auto points = curvePoints(calls, {L + 12, T + H / 2}, 159, L, W);
            const double d = 100 * depth / 100;
            for (size_t k = 0; k < points.size(); ++k) {
                const double u = (k + 1) / 159.0;
                if (kind == FxKind::robotVox) {
                    // 12π across the width makes six sine cycles, scaled by depth and 0.38·H
                    // around the centre.
                    EXPECT_EQ(points[k].y, T + H / 2 - std::sin(37.69911184307752 * u) * d * 0.38 * H);
                } else {
                    // 6π is three cycles; the gain swings from 1 down to 1 − d.
                    const double g = 1 - 0.5 * d * (1 + std::sin(-18.84955592153876 * u));
                    EXPECT_EQ(points[k].y, T + H / 2 - 0.38 * H * g);
                }
            }
        }
    }
    Graph flat(FxKind::tremolo, kArea, {{1, 0.0}});
    // At depth 0 the gain is 1, so the first segment climbs from the centre anchor straight to
    // 0.38·H above it.
    EXPECT_EQ(curvePoints(flat.draw(), {12, 106}, 159, 0, 680)[0].y, 106 - 0.38 * 212) << "joined to the centre anchor";
}

// Meter values for source, voice A and voice B, with the text each row should show.
struct HarmonyCase {
    double source, voiceA, voiceB;
    const char* texts[3];
};

TEST(FxGraphReadouts, HarmonyRowsShowPitchClassesOrDashes) {
    // Voice meters hold note/127: 60·n is note 60 and shows C, and 1·n shows C#. A value that
    // rounds to note 0, such as 0.4·n, shows dashes. The source meter is the value times 1000 Hz,
    // so 0.44 gives 440 Hz and shows A.
    const double n = 1.0 / 127;
    const HarmonyCase cases[] = {
        {0.0, 0.0, 0.0, {"--", "--", "--"}},
        {0.44, 1 * n, 60 * n, {"A", "C#", "C"}},
        {1.0, 1.0, 0.4 * n, {"B", "G", "--"}},
        {0.001, 60.4 * n, 60.6 * n, {"C", "C", "C#"}},  // 1 Hz is note -36; between notes rounds
        {0.4531, 61.5 * n, 0.5 * n, {"A#", "D", "C#"}},  // 453.1 Hz is nearer A#4 than A4; halves away from zero
        {kNaN, kNaN, kNaN, {"--", "--", "--"}},           // not meter values at all
        {-0.3, 1.5, -1.0, {"--", "--", "--"}},
        {std::numeric_limits<double>::infinity(), 2e300, -2e300, {"--", "--", "--"}},
    };
    for (const HarmonyCase& c : cases) {
        Graph graph(FxKind::harmony, kArea, {{15, c.source}, {16, c.voiceA}, {17, c.voiceB}});
        const auto calls = graph.draw();
        EXPECT_EQ(graph.controller->reads, (std::vector<ParamID>{15, 16, 17}));
        // The font comes first, then five calls per row: line colour, line, label colour, label
        // and value text.
        std::vector<std::string> expected = {row("setFont", {12, 0}, "DejaVu Sans")};
        const char* labels[] = {"SOURCE", "VOICE A", "VOICE B"};
        for (int i = 0; i < 3; ++i) {
            // Rows sit at y = 45 + i·147/3, that is 45, 94 and 143.
            const double y = T + 45 + i * (H - 65) / 3;
            expected.push_back(row("setFrameColor", i == 0 ? std::vector<double>{96, 212, 198, 255}
                                                            : std::vector<double>{248, 101, 29, 255}));
            expected.push_back(row("drawLine", {L + 115, y, R - 22, y}));
            expected.push_back(row("setFontColor", {236, 229, 222, 255}));
            expected.push_back(row("drawString", {L + 15, y + 4}, labels[i]));
            expected.push_back(row("drawString", {R - 110, y - 9}, c.texts[i]));
        }
        EXPECT_EQ(rows(calls, kFrameCalls), expected) << c.source << " " << c.voiceA << " " << c.voiceB;
    }
}

TEST(FxGraphReadouts, AutoKeyBarsNamesAndDetectedKey) {
    struct Case {
        double bars, key;
        const char* text;  // null: no key text
    };
    // The key meter times 24 picks an entry: 1 is C major, 12 is B major, 13 is C minor and 24 is
    // B minor. Zero, NaN and values outside 0 to 1 show no key, and 12.4 rounds to 12.
    const Case cases[] = {
        {1.0, 0.0, nullptr},           {0.0, 1.0 / 24, "DETECTED: C MAJOR"}, {0.5, 12.0 / 24, "DETECTED: B MAJOR"},
        {0.25, 13.0 / 24, "DETECTED: C MINOR"}, {1.0, 1.0, "DETECTED: B MINOR"}, {kNaN, kNaN, nullptr},
        {0.0, 12.4 / 24, "DETECTED: B MAJOR"},  {0.0, 1.5, nullptr},          {0.0, -0.5, nullptr},
    };
    for (const Case& c : cases) {
        std::map<ParamID, double> values;
        // IDs 13 to 24 are the twelve pitch bars; ID 25 is the detected key.
        for (ParamID id = 13; id < 25; ++id) values[id] = c.bars;
        values[25] = c.key;
        Graph graph(FxKind::autoKey, kArea, values);
        const auto calls = graph.draw();
        std::vector<ParamID> reads;
        for (ParamID id = 13; id <= 25; ++id) reads.push_back(id);
        EXPECT_EQ(graph.controller->reads, reads);
        // With W 680 the step is 652/12 ≈ 54.3. Non-finite bars are drawn at height 0.
        const double step = (W - 28) / 12, v = std::isfinite(c.bars) ? c.bars : 0.0;
        const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        std::vector<std::string> expected = {row("setFont", {11, 0}, "DejaVu Sans")};
        for (int i = 0; i < 12; ++i) {
            const double x0 = L + 14 + i * step;
            expected.push_back(row("setFillColor", {248, 101, 29, 255}));
            // Each bar stands on B − 28 and rises by v·(H − 48).
            expected.push_back(row("drawRect", {x0 + 3, B - 28 - v * (H - 48), x0 + step - 4, B - 28}, "filled"));
            expected.push_back(row("setFontColor", {232, 226, 222, 255}));
            expected.push_back(row("drawString", {x0 + 7, B - 10}, names[i]));
        }
        if (c.text != nullptr) {
            expected.push_back(row("setFontColor", {239, 166, 68, 255}));
            expected.push_back(row("drawString", {L + 15, T + 23}, c.text));
        }
        EXPECT_EQ(rows(calls, kFrameCalls), expected) << c.bars << " " << c.key;
    }
}

TEST(FxGraphReadouts, VocoderBarsAlternateOrangeAndGold) {
    for (const double level : {0.0, 1.0, 0.37, kNaN}) {
        std::map<ParamID, double> values;
        for (ParamID id = 13; id < 25; ++id) values[id] = level;
        Graph graph(FxKind::vocoder, kArea, values);
        const auto calls = graph.draw();
        // Twelve bars over W − 30, even ones orange and odd ones gold, each rising v·(H − 35) from
        // B − 15.
        const double step = (W - 30) / 12, v = std::isfinite(level) ? level : 0.0;
        std::vector<std::string> expected;
        for (int i = 0; i < 12; ++i) {
            const double x0 = L + 15 + i * step;
            expected.push_back(row("setFillColor", i % 2 == 0 ? std::vector<double>{248, 101, 29, 255}
                                                               : std::vector<double>{239, 166, 68, 255}));
            expected.push_back(row("drawRect", {x0 + 3, B - 15 - v * (H - 35), x0 + step - 5, B - 15}, "filled"));
        }
        EXPECT_EQ(rows(calls, kFrameCalls), expected) << level;
    }
}

// An idle tick after a value the graph draws moved invalidates the whole
// view; one with nothing moved invalidates nothing.
TEST(FxGraphView, IdleInvalidatesTheWholeViewWhenItsPictureMovedAndDrawLeavesTheDirtyFlag) {
    ValueController* controller = new ValueController;
    CFrame frame(CRect(0, 0, 300, 200));
    auto* graph = new FxGraph(CRect(20, 30, 220, 130), controller, FxKind::tremolo);
    graph->setWantsIdle(true);
    frame.addView(graph);
    frame.open();
    CRect dirty;
    // Discards the dirty area left by opening, so only later invalidations are seen.
    frame.takeDirtyRect(dirty);
    frame.idle();
    frame.idle();
    EXPECT_FALSE(frame.takeDirtyRect(dirty)) << "nothing moved";
    // IDs 0 to 7 are all moved, which includes the tremolo depth, ID 1.
    for (ParamID id = 0; id < 8; ++id) controller->values[id] = 0.7;
    graph->setDirty(true);
    // Idle finds the dirty flag, invalidates the whole view and clears the flag.
    frame.idle();
    EXPECT_FALSE(graph->isDirty());
    ASSERT_TRUE(frame.takeDirtyRect(dirty));
    // The invalidated rectangle is the graph's full frame rectangle.
    EXPECT_EQ(dirty, CRect(20, 30, 220, 130));
    graph->setDirty(true);
    RecordingDrawContext context;
    graph->draw(&context);
    // Drawing does not clear the flag; only the idle tick does.
    EXPECT_TRUE(graph->isDirty());
    frame.close();
    controller->release();
}

// Pictures for a look by eye: every kind at its defaults and with meters up.
TEST(FxGraphPictures, EveryKindAtTwoSettings) {
    for (FxKind kind : {FxKind::harmony, FxKind::equalizer, FxKind::autoKey, FxKind::vocoder, FxKind::compressor,
                        FxKind::deEsser, FxKind::radioVoice, FxKind::autoWah, FxKind::reverb, FxKind::robotVox,
                        FxKind::tremolo}) {
        for (int setting = 0; setting < 2; ++setting) {
            std::map<ParamID, double> values;
            const FxSpec& spec = fxSpec(kind);
            for (int32_t id = 0; id < spec.count; ++id) {
                const FxControl& control = spec.controls[static_cast<size_t>(id)];
                // Setting 0 uses each control's default, normalized; setting 1 puts every control
                // at 0.8.
                values[static_cast<ParamID>(id)] = setting == 0 ? fxNormalize(control, control.defaultValue) : 0.8;
            }
            // Meters 13 to 28 are all zero, or ramp from 0.1 to 1.0 at ID 28.
            for (ParamID id = 13; id < 29; ++id) values[id] = setting == 0 ? 0.0 : 0.1 + 0.06 * (id - 13);
            Graph graph(kind, kArea, values);
            std::string name = spec.name;
            // Spaces are removed from the spec name to form the file name.
            std::erase(name, ' ');
            auto image = writeViewPng(graph.view, "graph-" + name + "-" + std::to_string(setting) + ".png");
            // Pixel (2, 2) lies inside the background fill and clear of the grid lines.
            EXPECT_EQ(image->pixel(2, 2), fxGraphColors::background);
        }
    }
}

}  // namespace
}  // namespace zantrel::test
