/*
 * Reads a bundle's editor layout from its description file and predicts where the editor puts that
 * template in a window. readEditorLayout keeps the last .uidesc the directory walk yields, builds
 * its "view" template and keeps the controls bound to listed parameters.
 */
#include "tests/plugins/editor_shapes/editor_layout.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/gui/controls/knob.h"
#include "platform/gui/controls/param_display.h"
#include "platform/gui/uidescription/ui_description.h"
#include "tests/platform/gui_support/editor_checks.h"

namespace zantrel::test {

using namespace VSTGUI;
using Steinberg::Vst::ParameterInfo;

EditorLayout readEditorLayout(const std::string& bundlePath, Steinberg::Vst::IEditController& controller) {
    EditorLayout layout;
    std::string file;
    for (const auto& entry : std::filesystem::directory_iterator(bundlePath + "/Contents/Resources")) {
        if (entry.path().extension() == ".uidesc") file = entry.path();
    }
    UIDescription description;
    // Any failure returns an empty layout with a zero template size, which callers test for.
    if (file.empty() || !description.parseFile(file) || !description.getTemplateSize("view", layout.templateSize)) {
        return {};
    }
    const std::unique_ptr<CViewContainer> root(description.createView("view", nullptr));
    if (!root) return {};
    const CColor& back = root->getBackgroundColor();
    // Packs the colour as 0xRRGGBB with alpha dropped, as screenshots report pixels.
    layout.background = static_cast<uint32_t>(back.red) << 16 | static_cast<uint32_t>(back.green) << 8 | back.blue;

    std::map<Steinberg::Vst::ParamID, ParameterInfo> parameters;
    for (int32_t i = 0; i < controller.getParameterCount(); ++i) {
        ParameterInfo info{};
        if (controller.getParameterInfo(i, info) == Steinberg::kResultOk) parameters[info.id] = info;
    }
    for (const auto& [view, rect] : viewsWithRects(*root)) {
        auto* control = dynamic_cast<CControl*>(view);
        // Text labels, negative tags and tags the controller does not list are all skipped.
        if (control == nullptr || dynamic_cast<CTextLabel*>(view) != nullptr || control->getTag() < 0) continue;
        const auto found = parameters.find(static_cast<Steinberg::Vst::ParamID>(control->getTag()));
        if (found == parameters.end()) continue;
        const ParameterInfo& info = found->second;
        PlacedControl placed{ControlKind::display, info.id, rect};
        // Read-only parameters stay displays; writable knobs and buttons take their kind, and a
        // menu only with steps, stepCount 2 giving 3 entries.
        if ((info.flags & ParameterInfo::kIsReadOnly) == 0) {
            if (dynamic_cast<CKnob*>(view) != nullptr) placed.kind = ControlKind::knob;
            if (dynamic_cast<COnOffButton*>(view) != nullptr) placed.kind = ControlKind::button;
            if (dynamic_cast<COptionMenu*>(view) != nullptr && info.stepCount > 0) {
                placed.kind = ControlKind::menu;
                placed.entries = info.stepCount + 1;
            }
        }
        layout.controls.push_back(placed);
    }
    return layout;
}

Placement expectedPlacement(const EditorLayout& layout, int width, int height, double minScale) {
    const CPoint size = layout.templateSize;
    // The smaller fit ratio, raised to minScale, with floored non-negative half margins: a 720x476
    // template in a 1080x476 window gives scale 1 and left 180.
    const double scale = std::max(minScale, std::min(width / size.x, height / size.y));
    return {scale, std::floor(std::max(0.0, (width - size.x * scale) / 2)),
            std::floor(std::max(0.0, (height - size.y * scale) / 2))};
}

}  // namespace zantrel::test
