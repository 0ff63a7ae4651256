#pragma once
// A pitch corrector controller in the test process: the plug-in's parameters,
// value text, editor and views as the bundle has them, so the views and the
// description can be driven offscreen. A test may also force what the
// controller reports for a parameter, any number at all, as a careless host
// could leave it.

#include <map>
#include <string>

#include "host/component_handler.h"
#include "platform/gui/vst3/vst3editor.h"
#include "platform/vst3/sdk/editcontroller.h"

namespace zantrel::test {

class PitchTestController : public Steinberg::Vst::EditController, public VSTGUI::VST3EditorDelegate {
public:
    // Initialised with the 63 parameters; owned through its reference count.
    static PitchTestController* create();

    Steinberg::tresult getParamStringByValue(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value,
                                             Steinberg::Vst::String128 string) override;
    Steinberg::IPlugView* createView(Steinberg::FIDString name) override;
    VSTGUI::CView* createCustomView(VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes& attributes,
                                    const VSTGUI::IUIDescription* description, VSTGUI::VST3Editor* editor) override;

    // getParamNormalized answers `value` for `id` until the next setParamNormalized of it.
    void force(Steinberg::Vst::ParamID id, double value) { forced[id] = value; }
    Steinberg::Vst::ParamValue getParamNormalized(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult setParamNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;

private:
    PitchTestController() = default;
    std::map<Steinberg::Vst::ParamID, double> forced;
};

// A test controller with a host's component handler that records its edits.
struct PitchViewHost {
    PitchViewHost();
    ~PitchViewHost();
    PitchViewHost(const PitchViewHost&) = delete;
    PitchViewHost& operator=(const PitchViewHost&) = delete;

    PitchTestController* controller;
    host::Ref<host::ComponentHandler> handler;
};

// Where pitch.uidesc is in the source tree.
std::string pitchResourceDirectory();

}  // namespace zantrel::test
