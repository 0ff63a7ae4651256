/*
 * Reads a controller's parameter for the views, clamped to 0..1 with a non-number read as 0, and
 * edits one as a complete gesture, storing the value before performEdit sends it.
 */
#include "plugins/pitch/pitch_view_params.h"

#include <algorithm>
#include <cmath>

namespace zantrel {

double pitchViewValue(Steinberg::Vst::EditController& controller, Steinberg::Vst::ParamID id) {
    const double value = controller.getParamNormalized(id);
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

void pitchViewEdit(Steinberg::Vst::EditController& controller, Steinberg::Vst::ParamID id, double value) {
    controller.beginEdit(id);
    controller.setParamNormalized(id, value);
    controller.performEdit(id, value);
    controller.endEdit(id);
}

}  // namespace zantrel
