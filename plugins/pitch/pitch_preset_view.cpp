#include "plugins/pitch/pitch_preset_view.h"

#include <cmath>
#include <cstdio>

#include "plugins/common/view_params.h"
#include "plugins/pitch/pitch_params.h"
#include "plugins/pitch/pitch_presets.h"

namespace zantrel {

using namespace VSTGUI;

namespace {

namespace colors {
constexpr CColor headerFill{25, 37, 39, 255};
constexpr CColor outline{98, 219, 201, 255};  // also the list title
constexpr CColor headerText{242, 242, 239, 255};
constexpr CColor dimOverlay{4, 9, 11, 190};
constexpr CColor panelFill{19, 29, 32, 255};
constexpr CColor currentRow{35, 75, 73, 255};
constexpr CColor rowName{240, 242, 239, 255};
constexpr CColor rowDescription{171, 190, 188, 255};
}  // namespace colors

constexpr CPoint kHeaderText{704, 79};
constexpr CPoint kArrow{1021, 79};
constexpr CPoint kListTitle{626, 136};
constexpr double kMatchTolerance = 0.005;  // a value this near counts as the preset's
constexpr double kSameValue = 1e-7;        // nearer than this is not edited

// Row i's box, and its name and description, drawn inside its 48-point band.
double rowTop(int i) { return PitchPresetView::kFirstRowTop + PitchPresetView::kRowPitch * i; }
CRect rowRect(int i) { return {620, rowTop(i), 1035, rowTop(i) + 44}; }
CPoint rowName(int i) { return {630, rowTop(i) + 18}; }
CPoint rowDescription(int i) { return {630, rowTop(i) + 37}; }

}  // namespace

PitchPresetView::PitchPresetView(const CRect& size, Steinberg::Vst::EditController* controller)
    : CView(size), controller(controller) {}

PitchPresetView::~PitchPresetView() = default;

int PitchPresetView::currentPreset() const {
    if (viewValue(*controller, kPitchManualPitch) >= 0.5) return -1;
    for (size_t row = 0; row < pitchPresets.size(); ++row) {
        bool matches = true;
        for (size_t i = 0; i < kPitchPresetIds.size() && matches; ++i) {
            matches = std::abs(controller->getParamNormalized(kPitchPresetIds[i]) - pitchPresets[row].values[i]) <=
                      kMatchTolerance;
        }
        if (matches) return static_cast<int>(row);
    }
    return -1;
}

void PitchPresetView::drawHeader(CDrawContext& context, int current) {
    context.setFillColor(colors::headerFill);
    context.drawRect(kHeader, kDrawFilled);
    context.setFrameColor(colors::outline);
    context.drawRect(kHeader, kDrawStroked);
    context.setFontColor(colors::headerText);
    char text[80];
    std::snprintf(text, sizeof text, "PRESET  /  %s",
                  current >= 0 ? pitchPresets[static_cast<size_t>(current)].name : "Custom");
    context.drawString(text, kHeaderText);
    context.drawString(open ? "^" : "v", kArrow);
}

// Open, the list is drawn over a dimmed editor and the header again over the
// dimming, in the list's small font.
void PitchPresetView::draw(CDrawContext* context) {
    const int current = currentPreset();
    context->setFont(kNormalFont);
    drawHeader(*context, current);
    if (!open) return;
    context->setFillColor(colors::dimOverlay);
    context->drawRect(getViewSize(), kDrawFilled);
    context->setFillColor(colors::panelFill);
    context->drawRect(kPanel, kDrawFilled);
    context->setFrameColor(colors::outline);
    context->drawRect(kPanel, kDrawStroked);
    context->setFont(kNormalFontSmall);
    context->setFontColor(colors::outline);
    context->drawString("ZANTREL FACTORY PRESETS", kListTitle);
    for (int i = 0; i < static_cast<int>(pitchPresets.size()); ++i) {
        const PitchPreset& preset = pitchPresets[static_cast<size_t>(i)];
        if (i == current) {
            context->setFillColor(colors::currentRow);
            context->drawRect(rowRect(i), kDrawFilled);
        }
        context->setFontColor(colors::rowName);
        context->drawString(preset.name, rowName(i));
        context->setFontColor(colors::rowDescription);
        context->drawString(preset.description, rowDescription(i));
    }
    drawHeader(*context, current);
}

CMouseEventResult PitchPresetView::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton()) {
        // Our view tree offers a click the view leaves to the views beneath;
        // while the list covers them, nothing under it may take one.
        return open ? kMouseDownEventHandledButDontNeedMovedOrUpEvents : kMouseEventNotHandled;
    }
    if (kHeader.pointInside(where)) {
        open = !open;
    } else if (open) {
        // Rows are hit in 48-point bands across the whole panel; any click
        // off the header closes the list.
        if (where.x >= kPanel.left && where.x < kPanel.right && where.y >= kFirstRowTop && where.y < kPanel.bottom) {
            const int row = static_cast<int>((where.y - kFirstRowTop) / kRowPitch);
            if (row >= 0 && row < static_cast<int>(pitchPresets.size())) applyPreset(row);
        }
        open = false;
    }
    invalid();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool PitchPresetView::hitTest(const CPoint& where, const CButtonState&) {
    if (!isVisible() || !getMouseEnabled()) return false;
    return open || kHeader.pointInside(where);
}

void PitchPresetView::onIdle() {
    if (!drawingChanged()) return;
    setDirty(false);
    invalidRect(open ? getViewSize() : kHeader);
}

void PitchPresetView::applyPreset(int index) {
    if (index < 0 || index >= static_cast<int>(pitchPresets.size())) return;
    const PitchPreset& preset = pitchPresets[static_cast<size_t>(index)];
    for (size_t i = 0; i < kPitchPresetIds.size(); ++i) {
        const double now = controller->getParamNormalized(kPitchPresetIds[i]);
        // Written so a value that is not a number is edited too.
        if (!(std::abs(now - preset.values[i]) < kSameValue)) viewEdit(*controller, kPitchPresetIds[i], preset.values[i]);
    }
    if (viewValue(*controller, kPitchManualPitch) >= 0.5) viewEdit(*controller, kPitchManualPitch, 0.0);
}

}  // namespace zantrel
