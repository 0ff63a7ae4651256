/*
 * Registers every row of the parameter table with the controller, in ID order, on the root unit.
 */
#include "plugins/pitch/pitch_controller_params.h"

#include "platform/vst3/sdk/ustring.h"
#include "plugins/pitch/pitch_params.h"

namespace zantrel {

using namespace Steinberg;
using namespace Steinberg::Vst;

void pitchRegisterParameters(ParameterContainer& parameters) {
    String128 title;
    String128 units;
    for (ParamID id = 0; id < kPitchParamCount; ++id) {
        const PitchParameter& row = pitchParameters[id];
        // Every parameter starts automatable and the bypass row adds the bypass flag. A meter's
        // flags are replaced by read-only alone, so meters are not automatable.
        int32 flags = ParameterInfo::kCanAutomate;
        if (row.role == PitchParamRole::bypass) flags |= ParameterInfo::kIsBypass;
        if (row.role == PitchParamRole::meter) flags = ParameterInfo::kIsReadOnly;
        widenString(title, 128, row.title);
        widenString(units, 128, row.units);
        parameters.addParameter(title, units, row.stepCount, row.defaultValue, flags, id, kRootUnitId, nullptr);
    }
}

}  // namespace zantrel
