/*
 * Keeps non-finite controller values away from views, and wraps each edit in the begin, perform
 * and end sequence.
 */
#include "plugins/common/view_params.h"

#include <algorithm>
#include <cmath>

namespace zantrel {

double viewValue(Steinberg::Vst::EditController& controller, Steinberg::Vst::ParamID id) {
    // The clamp comes after the finite check, so NaN reads 0 and 1.5 reads 1.
    return std::clamp(viewRawValue(controller, id), 0.0, 1.0);
}

double viewRawValue(Steinberg::Vst::IEditController& controller, Steinberg::Vst::ParamID id) {
    const double value = controller.getParamNormalized(id);
    return std::isfinite(value) ? value : 0.0;
}

void viewEdit(Steinberg::Vst::EditController& controller, Steinberg::Vst::ParamID id, double value) {
    controller.beginEdit(id);
    controller.setParamNormalized(id, value);
    controller.performEdit(id, value);
    controller.endEdit(id);
}

}  // namespace zantrel
