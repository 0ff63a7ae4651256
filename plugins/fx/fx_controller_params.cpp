/*
 * Registers an effect kind's parameters with the controller, in ID order. First come the control
 * rows from the kind's table, each with its title, unit, step count and normalised default. Then
 * comes Bypass, then the kind's read-only meters with titles built per slot.
 */
#include "plugins/fx/fx_controller_params.h"

#include "platform/vst3/sdk/ustring.h"
#include "plugins/fx/fx_params.h"

namespace zantrel {

using namespace Steinberg;
using namespace Steinberg::Vst;

void fxRegisterParameters(FxKind kind, ParameterContainer& parameters) {
    String128 title;
    String128 units;
    const FxSpec& spec = fxSpec(kind);
    for (int32 i = 0; i < spec.count; ++i) {
        const FxControl& row = spec.controls[static_cast<size_t>(i)];
        widenString(title, 128, row.title);
        widenString(units, 128, row.unit);
        // IDs follow row order, so control i gets ID i; the default is given in normalised form.
        parameters.addParameter(title, units, row.steps, fxNormalize(row, row.defaultValue), ParameterInfo::kCanAutomate,
                                static_cast<ParamID>(i), kRootUnitId, nullptr);
    }
    // One step makes Bypass a two-state switch, and it starts off.
    parameters.addParameter(u"Bypass", nullptr, 1, 0.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass,
                            kFxBypassId, kRootUnitId, nullptr);

    const FxMeterRange meters = fxMeterRange(kind);
    for (int32 slot = meters.first; slot < meters.first + meters.count; ++slot) {
        char text[32];
        fxMeterTitle(kind, slot, text);
        widenString(title, 128, text);
        // Each meter's ID is kFxMeterBaseId plus its slot number, so the slots keep their
        // numbering in the ID range.
        parameters.addParameter(title, nullptr, 0, 0.0, ParameterInfo::kIsReadOnly,
                                kFxMeterBaseId + static_cast<ParamID>(slot), kRootUnitId, nullptr);
    }
}

}  // namespace zantrel
