// The graphs of meter values: the harmony's note rows, the autoKey's chroma
// bars and key, the vocoder's band bars. A meter that is not a number between
// 0 and 1 (a host may hand the controller anything) shows as no value: "--",
// no key text, a bar of no height; no table is ever indexed with it.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "dsp/note_names.h"
#include "plugins/fx/fx_graph.h"
#include "plugins/fx/fx_params.h"

namespace zantrel {

using namespace VSTGUI;
using Steinberg::Vst::IEditController;

namespace {

// Harmony's three readouts sit at meter slots 2, 3 and 4, the range fxMeterRange gives that kind:
// the source is slot 2, voices A and B follow.
constexpr uint32_t kPitchReadoutId = kFxMeterBaseId + 2;
// The bar graphs read slots 0..11 from here, one slot per bar.
constexpr uint32_t kFirstBarId = kFxMeterBaseId;
// Slot 12 carries the autoKey's detected key.
constexpr uint32_t kDetectedKeyId = kFxMeterBaseId + 12;
constexpr double kPitchReadoutRangeHz = 1000.0;

std::optional<double> meterValue(IEditController& controller, uint32_t id) {
    const double v = controller.getParamNormalized(id);
    // The test is written as a negated range check so that NaN, whose comparisons are all false,
    // also becomes no value.
    if (!(v >= 0.0 && v <= 1.0)) return std::nullopt;
    return v;
}

double barValue(IEditController& controller, uint32_t id) { return meterValue(controller, id).value_or(0.0); }

// Wraps negative note numbers into 0..11 before indexing: -1 gives ((-1)+12)%12 = 11, and -36
// gives 0.
const char* pitchClassName(long long note) { return notes[static_cast<size_t>(((note % 12) + 12) % 12)]; }

// The source row: the note nearest the detected pitch, when there is one.
void sourceText(std::optional<double> meter, char (&text)[24]) {
    const double hz = meter ? kPitchReadoutRangeHz * *meter : 0.0;
    if (hz > 0) {
        // This is the nearest MIDI note, with A440 as note 69: a meter of 0.44 gives 440 Hz,
        // log2(1) = 0, so note 69 and pitch class index 9.
        const double note = std::round(12 * std::log2(hz / 440) + 69);
        std::snprintf(text, sizeof text, "%s", pitchClassName(static_cast<long long>(note)));
    } else {
        std::snprintf(text, sizeof text, "--");
    }
}

// A voice row: the target note's name, "--" for no note (0) or no value.
void voiceText(std::optional<double> meter, char (&text)[24]) {
    // Reverses the processor's n/127 scaling: a meter of 60/127 rounds back to 60, which is
    // notes[0]. Since the meter is at most 1, the note stays within 0..127 and note % 12 needs no
    // wrap.
    const long long note = meter ? static_cast<long long>(std::round(127 * *meter)) : 0;
    std::snprintf(text, sizeof text, "%s", note >= 1 ? notes[static_cast<size_t>(note % 12)] : "--");
}

void drawHarmony(CDrawContext& context, const FxGraphArea& a, IEditController& controller) {
    const std::optional<double> source = meterValue(controller, kPitchReadoutId);
    const std::optional<double> voiceA = meterValue(controller, kPitchReadoutId + 1);
    const std::optional<double> voiceB = meterValue(controller, kPitchReadoutId + 2);
    context.setFont(kNormalFont);
    const char* labels[] = {"SOURCE", "VOICE A", "VOICE B"};
    for (int i = 0; i < 3; ++i) {
        // The three rows are spread over the height below a 45-unit top margin; each line starts
        // after the label column, and the note text sits just above its right end.
        const double y = a.t + 45 + i * (a.h - 65) / 3;
        context.setFrameColor(i == 0 ? fxGraphColors::teal : fxGraphColors::accentOrange);
        context.drawLine(CPoint(a.l + 115, y), CPoint(a.r - 22, y));
        context.setFontColor(fxGraphColors::rowText);
        context.drawString(labels[i], CPoint(a.l + 15, y + 4));
        char text[24] = {};
        if (i == 0) {
            sourceText(source, text);
        } else {
            voiceText(i == 1 ? voiceA : voiceB, text);
        }
        context.drawString(text, CPoint(a.r - 110, y - 9));
    }
}

void drawAutoKey(CDrawContext& context, const FxGraphArea& a, IEditController& controller) {
    // Twelve equal columns fit between 14-unit side margins; each bar rises from 28 units above
    // the bottom, which leaves room for the note name under it.
    const double step = (a.w - 28) / 12;
    context.setFont(kNormalFontSmall);
    for (int i = 0; i < 12; ++i) {
        const double v = barValue(controller, kFirstBarId + static_cast<uint32_t>(i));
        const double x0 = a.l + 14 + i * step;
        context.setFillColor(fxGraphColors::accentOrange);
        context.drawRect(CRect(x0 + 3, a.b - 28 - v * (a.h - 48), x0 + step - 4, a.b - 28), kDrawFilled);
        context.setFontColor(fxGraphColors::noteNameText);
        context.drawString(notes[static_cast<size_t>(i)], CPoint(x0 + 7, a.b - 10));
    }
    const std::optional<double> meter = meterValue(controller, kDetectedKeyId);
    // Decodes the key meter as k = round(24 v). k = 0 means no key; k 1..24 maps to key 0..23,
    // where 0..11 are major and 12..23 are minor on the same names. For example, v = 0.5 gives k
    // 12 and key 11, major; v = 1.0 gives key 23, minor on notes[11].
    const long long k = meter ? static_cast<long long>(std::round(24 * *meter)) : -1;
    const long long key = k >= 0 ? std::min(k, 24LL) - 1 : -1;
    if (key < 0) return;
    char text[48] = {};
    std::snprintf(text, sizeof text, "DETECTED: %s %s", notes[static_cast<size_t>(key < 12 ? key : key - 12)],
                  key < 12 ? "MAJOR" : "MINOR");
    context.setFontColor(fxGraphColors::gold);
    context.drawString(text, CPoint(a.l + 15, a.t + 23));
}

void drawVocoder(CDrawContext& context, const FxGraphArea& a, IEditController& controller) {
    // Uses the autoKey bar layout with 15-unit margins and no labels; the colours alternate from
    // one band to the next.
    const double step = (a.w - 30) / 12;
    for (int i = 0; i < 12; ++i) {
        const double v = barValue(controller, kFirstBarId + static_cast<uint32_t>(i));
        const double x0 = a.l + 15 + i * step;
        context.setFillColor(i % 2 == 0 ? fxGraphColors::accentOrange : fxGraphColors::gold);
        context.drawRect(CRect(x0 + 3, a.b - 15 - v * (a.h - 35), x0 + step - 5, a.b - 15), kDrawFilled);
    }
}

}  // namespace

// Draws the readout for the three kinds that have one and returns true; any other kind draws
// nothing and returns false.
bool drawFxGraphReadout(FxKind kind, CDrawContext& context, const FxGraphArea& area, IEditController& controller) {
    switch (kind) {
        case FxKind::harmony: drawHarmony(context, area, controller); return true;
        case FxKind::autoKey: drawAutoKey(context, area, controller); return true;
        case FxKind::vocoder: drawVocoder(context, area, controller); return true;
        default: return false;
    }
}

}  // namespace zantrel
