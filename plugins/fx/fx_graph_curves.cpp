// The graphs computed from control values. Filter pictures are designed at a
// fixed 44100 Hz so a picture depends on the controls alone; every number is
// a double, nothing is rounded to pixels and nothing is clamped to the view.

#include <algorithm>
#include <cmath>

#include "dsp/biquad.h"
#include "dsp/fx_kind.h"
#include "plugins/fx/fx_graph.h"
#include "plugins/fx/fx_params.h"

namespace zantrel {

using namespace VSTGUI;
using Steinberg::Vst::IEditController;

namespace {

constexpr double kGraphRate = 44100.0;
constexpr int kFilterSegments = 159;
constexpr int kCompressorSegments = 139;
constexpr int kReverbSegments = 149;
constexpr double kLn16 = 2.772588722239781;
constexpr double kTwelvePi = 37.69911184307752;
constexpr double kSixPi = 18.84955592153876;
constexpr uint32_t kGainReductionId = kFxMeterBaseId + 2;

// The plain value of control `id` as the kind's row maps it.
double plain(FxKind kind, IEditController& controller, uint32_t id) {
    // Takes the normalised value from the controller and maps it through the kind's row. id
    // indexes the control table directly, so it has to be a control ID.
    return fxDenormalize(fxSpec(kind).controls[id], controller.getParamNormalized(id));
}

// A meter value as a bar height fraction; a value that is not a number draws as no bar.
double meterFraction(IEditController& controller, uint32_t id) {
    const double v = controller.getParamNormalized(id);
    return std::isfinite(v) ? v : 0.0;
}

// Points run from 12 in from the left edge to 12 in from the right: k = 0 lands on the left end
// and k = n on the right.
double curveX(const FxGraphArea& a, int k, int n) { return a.l + 12 + (a.w - 24) * k / n; }

// Joins the anchor to point 1, point 1 to point 2 and so on.
template <typename PointY>
void drawCurve(CDrawContext& context, const FxGraphArea& a, CPoint anchor, int n, PointY&& yOf) {
    // The line starts at the fixed anchor rather than at a computed point 0.
    CPoint previous = anchor;
    for (int k = 1; k <= n; ++k) {
        const CPoint point(curveX(a, k, n), yOf(k));
        context.drawLine(previous, point);
        previous = point;
    }
}

double filterResponse(const BiquadCoefficients* sections, int count, double frequencyHz) {
    double response = 1.0;
    // Multiplies the floored magnitude of each cascaded section at the given frequency, all
    // evaluated at 44100 Hz.
    for (int i = 0; i < count; ++i) response *= biquadMagnitudeFloored(sections[i], frequencyHz, kGraphRate);
    return response;
}

void drawGainReductionBar(CDrawContext& context, const FxGraphArea& a, IEditController& controller) {
    const double reduction = meterFraction(controller, kGainReductionId);
    context.setFillColor(fxGraphColors::teal);
    // The bar rises from 15 above the bottom by the meter fraction of the height less 30; at 1 it
    // reaches 15 below the top.
    context.drawRect(CRect(a.r - 18, a.b - 15 - reduction * (a.h - 30), a.r - 10, a.b - 15), kDrawFilled);
}

void drawEqualizer(CDrawContext& context, const FxGraphArea& a, IEditController& controller) {
    const FxKind kind = FxKind::equalizer;
    const double highPassHz = plain(kind, controller, 0);
    const double lowShelfHz = plain(kind, controller, 1);
    const double lowShelfDb = plain(kind, controller, 2);
    const double bellHz = plain(kind, controller, 3);
    const double bellQ = plain(kind, controller, 5);
    const double bellDb = plain(kind, controller, 4);
    const double airHz = plain(kind, controller, 6);
    const double airDb = plain(kind, controller, 7);
    const BiquadCoefficients sections[] = {
        designHighPass(highPassHz, kGraphRate),
        designLowShelf(lowShelfHz, lowShelfDb, kGraphRate),
        designBell(bellHz, bellDb, bellQ, kGraphRate),
        designHighShelf(airHz, airDb, kGraphRate),
    };
    drawCurve(context, a, CPoint(a.l + 12, a.b - 12), kFilterSegments, [&](int k) {
        // Frequency is log-spaced, from 30 Hz at k = 0 up to 30 × 600 = 18 kHz at the last point.
        const double hz = 30 * std::pow(600.0, static_cast<double>(k) / kFilterSegments);
        // The magnitude is floored at 1e-9 before the log, then clamped to ±24 dB. For example, 12
        // dB plots 12/24 × 0.42 = 0.21 of the height above the centre.
        const double db = std::clamp(20 * std::log10(std::max(filterResponse(sections, 4, hz), 1e-9)), -24.0, 24.0);
        return a.t + a.h / 2 - (db / 24) * 0.42 * a.h;
    });
}

// Radio voice and auto wah share the axis (60 Hz to 12 kHz) and the scale.
void drawBandResponse(CDrawContext& context, const FxGraphArea& a, const BiquadCoefficients* sections, int count) {
    drawCurve(context, a, CPoint(a.l + 12, a.b - 12), kFilterSegments, [&](int k) {
        // Log-spaced from 60 Hz up to 60 × 200 = 12 kHz.
        const double hz = 60 * std::pow(200.0, static_cast<double>(k) / kFilterSegments);
        const double response = std::clamp(filterResponse(sections, count, hz), 0.0, 1.0);
        // Linear magnitude, clamped to 0..1, spans the height less 28, so unity gain sits 16 below
        // the top.
        return a.b - 12 - response * (a.h - 28);
    });
}

void drawRadioVoice(CDrawContext& context, const FxGraphArea& a, IEditController& controller) {
    const double lowCutHz = plain(FxKind::radioVoice, controller, 1);
    const double highCutHz = plain(FxKind::radioVoice, controller, 2);
    const BiquadCoefficients sections[] = {designHighPass(lowCutHz, kGraphRate), designLowPass(highCutHz, kGraphRate)};
    drawBandResponse(context, a, sections, 2);
}

void drawAutoWah(CDrawContext& context, const FxGraphArea& a, IEditController& controller) {
    const double centreHz = plain(FxKind::autoWah, controller, 1);
    const double q = plain(FxKind::autoWah, controller, 3);
    // Q is held at 0.3 or more for the picture.
    const BiquadCoefficients section = designBandPass(centreHz, std::max(q, 0.3), kGraphRate);
    drawBandResponse(context, a, &section, 1);
}

void drawCompressor(CDrawContext& context, const FxGraphArea& a, IEditController& controller) {
    const double thresholdDb = plain(FxKind::compressor, controller, 0);
    const double ratio = plain(FxKind::compressor, controller, 1);
    const double kneeDb = plain(FxKind::compressor, controller, 2);
    drawCurve(context, a, CPoint(a.l + 12, a.b - 14), kCompressorSegments, [&](int k) {
        // Input runs from −60 dB at k = 0 to 0 dB at the last point.
        const double inputDb = 60.0 * k / kCompressorSegments - 60;
        const double over = inputDb - thresholdDb;
        // Inside the knee (over within ±knee/2) the quadratic applies; for example, knee 6 and
        // over 0 give 3²/12 = 0.75 dB. A knee of 0.01 dB or less falls back to the hard knee.
        const double reduction = kneeDb > 0.01 && -kneeDb / 2 < over && over < kneeDb / 2
                                     ? (over + kneeDb / 2) * (over + kneeDb / 2) / (2 * kneeDb)
                                     : std::max(over, 0.0);
        // The reduction is scaled by 1 − 1/ratio: ratio 4 keeps three quarters of it, and ratio 1
        // keeps none.
        const double outputDb = inputDb - reduction * (1 - 1 / ratio);
        // An output of −60 dB sits at the anchor height and 0 dB sits 14 below the top.
        return a.b - 14 - ((outputDb + 60) / 60) * (a.h - 28);
    });
    drawGainReductionBar(context, a, controller);
}

void drawDeEsser(CDrawContext& context, const FxGraphArea& a, IEditController& controller) {
    const double frequencyHz = plain(FxKind::deEsser, controller, 0);
    // Maps 1 kHz to 16 kHz logarithmically onto 0..1; for example, 4 kHz gives ln 4 / ln 16 = 0.5.
    // Frequencies outside that range stay at an edge.
    const double u = std::clamp(std::log(frequencyHz / 1000) / kLn16, 0.0, 1.0);
    const double x = a.l + 12 + u * (a.w - 24);
    context.setFrameColor(fxGraphColors::teal);
    context.drawLine(CPoint(x, a.t + 10), CPoint(x, a.b - 10));
    drawGainReductionBar(context, a, controller);
}

void drawReverb(CDrawContext& context, const FxGraphArea& a, IEditController& controller) {
    const double decaySeconds = plain(FxKind::reverb, controller, 2);
    // Control 0 is scaled by 1/1000 before it is compared with tau.
    const double predelaySeconds = plain(FxKind::reverb, controller, 0) / 1000;
    drawCurve(context, a, CPoint(a.l + 12, a.b - 13), kReverbSegments, [&](int k) {
        // tau spans 0 to 4 along the axis.
        const double tau = (static_cast<double>(k) / kReverbSegments) * 4;
        // Amplitude is zero before the predelay, then falls by 10^−3 (60 dB) per decay time after
        // it. For example, decay 2, predelay 0 and tau 1 give 10^−1.5 ≈ 0.032.
        const double amplitude = tau < predelaySeconds ? 0.0 : std::pow(10.0, -3 * (tau - predelaySeconds) / decaySeconds);
        // Full amplitude reaches 22 below the top of the view.
        return a.b - 13 - amplitude * (a.h - 35);
    });
}

// Robot vox and tremolo read Depth again for every point.
double depthFraction(FxKind kind, IEditController& controller) { return plain(kind, controller, 1) / 100; }

void drawRobotVox(CDrawContext& context, const FxGraphArea& a, IEditController& controller) {
    drawCurve(context, a, CPoint(a.l + 12, a.t + a.h / 2), kFilterSegments, [&](int k) {
        const double u = static_cast<double>(k) / kFilterSegments;
        // 12π across u = 0..1 gives six full sine cycles.
        const double s = std::sin(kTwelvePi * u);
        const double depth = depthFraction(FxKind::robotVox, controller);
        // At full depth the line swings ±0.38 of the height around the centre line.
        return a.t + a.h / 2 - s * depth * 0.38 * a.h;
    });
}

void drawTremolo(CDrawContext& context, const FxGraphArea& a, IEditController& controller) {
    drawCurve(context, a, CPoint(a.l + 12, a.t + a.h / 2), kFilterSegments, [&](int k) {
        const double u = static_cast<double>(k) / kFilterSegments;
        // The phase is negated, giving three cycles across the view.
        const double s = std::sin(-kSixPi * u);
        const double depth = depthFraction(FxKind::tremolo, controller);
        // Gain ranges from 1 down to 1 − depth: with depth 1, s = 1 gives 0 and s = −1 gives 1.
        const double gain = 1 - 0.5 * depth * (1 + s);
        // Gain 1 plots 0.38 of the height above the centre, and gain 0 sits on the centre line.
        return a.t + a.h / 2 - 0.38 * a.h * gain;
    });
}

}  // namespace

// Any kind not listed reaches default and returns false, which lets FxGraph::draw try the
// read-outs instead.
bool drawFxGraphCurve(FxKind kind, CDrawContext& context, const FxGraphArea& area, IEditController& controller) {
    switch (kind) {
        case FxKind::equalizer: drawEqualizer(context, area, controller); return true;
        case FxKind::radioVoice: drawRadioVoice(context, area, controller); return true;
        case FxKind::autoWah: drawAutoWah(context, area, controller); return true;
        case FxKind::compressor: drawCompressor(context, area, controller); return true;
        case FxKind::deEsser: drawDeEsser(context, area, controller); return true;
        case FxKind::reverb: drawReverb(context, area, controller); return true;
        case FxKind::robotVox: drawRobotVox(context, area, controller); return true;
        case FxKind::tremolo: drawTremolo(context, area, controller); return true;
        default: return false;
    }
}

}  // namespace zantrel
