#pragma once
// The edit half of a plug-in whose parameters are one linear table
// (plugins/common/linear_params.h): it registers the table, takes the
// processor's state over the defaults, and shows and reads value text.

#include <array>
#include <cstddef>
#include <span>

#include "platform/vst3/sdk/editcontroller.h"
#include "plugins/common/linear_params.h"
#include "plugins/common/param_state.h"

namespace zantrel {

// N is the count of stored parameters, the first N rows of the table.
template <size_t N>
class LinearController : public Steinberg::Vst::EditController {
public:
    // `clampMeters`: meters show their value clamped to 0..1 too, not as given.
    LinearController(std::span<const LinearParam> table, bool clampMeters)
        : table_(table), clampMeters_(clampMeters) {}

    Steinberg::tresult initialize(Steinberg::FUnknown* context) override {
        if (EditController::initialize(context) != Steinberg::kResultOk) return Steinberg::kResultFalse;
        registerLinearParams(parameters, table_);
        return Steinberg::kResultOk;
    }

    // Starts from the defaults; every stored ID is set in order once the
    // whole stream is read.
    Steinberg::tresult setComponentState(Steinberg::IBStream* state) override {
        const bool read = applyParamState(state, linearDefaults<N>(table_),
                                          [this](Steinberg::uint32 id, double value) { setParamNormalized(id, value); });
        return read ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }

    Steinberg::tresult getParamStringByValue(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized,
                                             Steinberg::Vst::String128 string) override {
        return tableValueText(table_, id, valueNormalized, clampMeters_, string) ? Steinberg::kResultOk
                                                                                 : Steinberg::kResultFalse;
    }

    Steinberg::tresult getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::TChar* string,
                                             Steinberg::Vst::ParamValue& valueNormalized) override {
        return tableTextValue(table_, id, string, valueNormalized) ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }

private:
    std::span<const LinearParam> table_;
    bool clampMeters_;
};

}  // namespace zantrel
