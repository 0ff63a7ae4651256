/*
 * Draws the tuning display from the controller's current values and edits the note targets by
 * click. Each draw turns the detected pitch, target note and confidence meters back into hertz, a
 * MIDI note and 0..1. It draws a 12-column cents grid and a centre line, places the deviation
 * marker and colours a C-to-B keyboard by allowedPitchClasses and the target. allowedPitchClasses
 * fills a partial PitchControls from key, scale and note targets and asks noteAllowed about notes
 * 60..71. onMouseDown hit-tests the same key geometry and writes one note-target parameter.
 */
#include "plugins/pitch/pitch_display.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/note_names.h"
#include "dsp/pitch_controls.h"
#include "plugins/common/view_params.h"
#include "plugins/pitch/pitch_params.h"
#include "plugins/pitch/pitch_steps.h"

namespace zantrel {

using namespace VSTGUI;

namespace {

namespace colors {
constexpr CColor background{16, 20, 22, 255};
constexpr CColor centsGrid{53, 76, 78, 255};
constexpr CColor centreLine{98, 219, 201, 255};
constexpr CColor marker{245, 106, 47, 255};
constexpr CColor targetKey{244, 107, 53, 255};
constexpr CColor whiteAllowed{53, 90, 89, 255};
constexpr CColor whiteNotAllowed{32, 43, 47, 255};
constexpr CColor blackAllowed{30, 75, 75, 255};
constexpr CColor blackNotAllowed{16, 26, 30, 255};
constexpr CColor labelAllowed{238, 242, 239, 255};
constexpr CColor labelNotAllowed{131, 147, 147, 255};
}  // namespace colors

constexpr std::array<int, 7> whiteNotes = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 5> blackNotes = {1, 3, 6, 8, 10};
// For each black key, the index of the white key it follows: C# after C (0), D# after D (1), F#
// after F (3), G# after G (4) and A# after A (5).
constexpr std::array<int, 5> blackAfterWhite = {0, 1, 3, 4, 5};

constexpr double kPitchReadoutRangeHz = 1000.0;
constexpr double kHighestMidiNote = 127.0;
constexpr double kBlackKeyHalfWidth = 0.27;  // of a white key's width
constexpr double kMarkerReach = 0.42;        // of the view's width, for 100 cents

struct Area {
    double l, t, r, b, w;
    // The seven keys share the width less a 5-point margin on each side, for example 40 points
    // each in a 290-point view.
    double keyWidth() const { return (w - 10) / 7; }
};

Area areaOf(const CRect& size) { return {size.left, size.top, size.right, size.bottom, size.getWidth()}; }

// Which pitch classes may be targets under the key, scale and note targets;
// the vocal range stays All, so it never excludes a note of this octave.
std::array<bool, 12> allowedPitchClasses(Steinberg::Vst::EditController& controller) {
    PitchControls controls;
    controls.key = pitchStepIndex(viewValue(controller, kPitchKey), 11);
    controls.scale = pitchStepIndex(viewValue(controller, kPitchScale), 2);
    for (int k = 0; k < 12; ++k) {
        controls.noteTargets[static_cast<size_t>(k)] =
            pitchNoteTarget(viewValue(controller, kPitchFirstNoteTarget + static_cast<uint32_t>(k)));
    }
    std::array<bool, 12> allowed{};
    for (int pc = 0; pc < 12; ++pc) allowed[static_cast<size_t>(pc)] = noteAllowed(60 + pc, controls);
    return allowed;
}

// The deviation marker: only while a voice with a clear pitch has a note to
// be tuned to. The target-note meter holds the transposed note, so the sung
// pitch is compared with that note less the transposition.
void drawMarker(CDrawContext& context, const Area& a, Steinberg::Vst::EditController& controller, double hz,
                double targetNote, double confidence) {
    // The negated comparisons also reject NaN meters, and a target note of 0 counts as none.
    if (!(targetNote > 0) || !(hz > 1) || !(confidence > 0.5)) return;
    const double reference = 430 + 20 * viewValue(controller, kPitchReferenceTuning);
    const int transpose = pitchTranspose(viewValue(controller, kPitchTranspose));
    // 12 log2(hz / reference) + 69 is the sung pitch as a MIDI note. Example: 440 Hz against a 440
    // Hz reference gives 69, and a target meter of 71 under a +2 transposition is compared with
    // 69, giving 0 cents.
    const double cents = (12 * std::log2(hz / reference) + 69 - (targetNote - transpose)) * 100;
    // The deviation is limited to ±100 cents and scaled to -1..1.
    const double offset = cents < -100 ? -1 : std::min(cents, 100.0) / 100;
    // A full deviation moves the marker 42% of the width from the centre, for example 126 points
    // in a 300-point view.
    const double x = a.l + a.w / 2 + kMarkerReach * a.w * offset;
    context.setFillColor(colors::marker);
    context.drawRect(CRect(x - 5, a.t + 14, x + 5, a.b - 71), kDrawFilled);
}

}  // namespace

PitchDisplay::PitchDisplay(const CRect& size, Steinberg::Vst::EditController* controller)
    : CView(size), controller(controller) {}

PitchDisplay::~PitchDisplay() = default;

void PitchDisplay::draw(CDrawContext* context) {
    const Area a = areaOf(getViewSize());
    context->setFillColor(colors::background);
    context->drawRect(getViewSize(), kDrawFilled);
    // The meters carry 0..1 values, so 0.44 becomes 440 Hz and 60 / 127 becomes note 60.
    const double hz = kPitchReadoutRangeHz * viewValue(*controller, kPitchDetectedPitch);
    const double targetNote = kHighestMidiNote * viewValue(*controller, kPitchTargetNote);
    const double confidence = viewValue(*controller, kPitchConfidence);

    context->setLineWidth(1);
    context->setFrameColor(colors::centsGrid);
    for (int k = 0; k <= 12; ++k) {
        const double x = a.l + a.w * k / 12;
        context->drawLine(CPoint(x, a.t + 7), CPoint(x, a.b - 64));
    }
    const double cx = a.l + a.w / 2;
    context->setLineWidth(2);
    context->setFrameColor(colors::centreLine);
    context->drawLine(CPoint(cx, a.t + 5), CPoint(cx, a.b - 62));
    drawMarker(*context, a, *controller, hz, targetNote, confidence);

    // The pitch class of the target note, transposition included. It is -1 when no note is set, so
    // no key lights.
    const int target = targetNote > 0 ? static_cast<int>(roundHalfAway(targetNote) % 12) : -1;
    const std::array<bool, 12> allowed = allowedPitchClasses(*controller);
    context->setFont(kNormalFontSmall);
    const double kw = a.keyWidth();
    for (size_t i = 0; i < whiteNotes.size(); ++i) {
        const int pc = whiteNotes[i];
        const bool ok = allowed[static_cast<size_t>(pc)];
        const double x = a.l + 5 + static_cast<double>(i) * kw;
        // The target's colour takes precedence over both the allowed and the not-allowed colours.
        context->setFillColor(pc == target ? colors::targetKey : ok ? colors::whiteAllowed : colors::whiteNotAllowed);
        context->drawRect(CRect(x, a.b - 52, x + kw - 3, a.b - 6), kDrawFilled);
        context->setFontColor(ok ? colors::labelAllowed : colors::labelNotAllowed);
        context->drawString(notes[static_cast<size_t>(pc)], CPoint(x + 9, a.b - 9));
    }
    for (size_t j = 0; j < blackNotes.size(); ++j) {
        const int pc = blackNotes[j];
        const bool ok = allowed[static_cast<size_t>(pc)];
        // Each black key is centred on the boundary after its white key and reaches 0.27 of a key
        // width to each side.
        const double x = a.l + 5 + kw * (blackAfterWhite[j] + 1);
        const double half = kBlackKeyHalfWidth * kw;
        context->setFillColor(pc == target ? colors::targetKey : ok ? colors::blackAllowed : colors::blackNotAllowed);
        context->drawRect(CRect(x - half, a.b - 52, x + half, a.b - 31), kDrawFilled);
        context->setFontColor(ok ? colors::labelAllowed : colors::labelNotAllowed);
        context->drawString(notes[static_cast<size_t>(pc)], CPoint(x - 11, a.b - 38));
    }
}

CMouseEventResult PitchDisplay::onMouseDown(CPoint& where, const CButtonState& buttons) {
    const Area a = areaOf(getViewSize());
    // The hit band runs from 57 to 4 points above the bottom, a little wider than the keys drawn
    // from 52 to 6; the right margin is excluded.
    const bool inKeyboard = where.y >= a.b - 57 && where.y <= a.b - 4 && where.x >= a.l + 5 && where.x < a.r - 5;
    if (!inKeyboard) return kMouseEventNotHandled;
    const double kw = a.keyWidth();
    // Clamped so that a point in the band's last fraction still maps to B.
    const int white = std::clamp(static_cast<int>((where.x - a.l - 5) / kw), 0, 6);
    int pc = whiteNotes[static_cast<size_t>(white)];
    // The upper part of the band holds the black keys as well.
    if (where.y < a.b - 29) {
        for (size_t j = 0; j < blackNotes.size(); ++j) {
            const double centre = a.l + 5 + kw * (blackAfterWhite[j] + 1);
            // A black key takes precedence over the white key beneath it when the point lies
            // within its half width of its centre. Black keys are hit from b - 29 upward, just
            // below their drawn bottom at b - 31.
            if (std::abs(where.x - centre) <= kBlackKeyHalfWidth * kw) {
                pc = blackNotes[j];
                break;
            }
        }
    }
    // A right click writes 0.5, the note targets' default. A left click writes 0 for a currently
    // allowed note and 1 for an excluded one.
    double value = 0.5;
    if (buttons.isLeftButton()) {
        value = allowedPitchClasses(*controller)[static_cast<size_t>(pc)] ? 0.0 : 1.0;
    } else if (!buttons.isRightButton()) {
        return kMouseEventNotHandled;
    }
    viewEdit(*controller, kPitchFirstNoteTarget + static_cast<uint32_t>(pc), value);
    invalid();
    // The click is a single edit, so no move or up events follow.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void PitchDisplay::onIdle() {
    if (drawingChanged()) invalid();
}

}  // namespace zantrel
