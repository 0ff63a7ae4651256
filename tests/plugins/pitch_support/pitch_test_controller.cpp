#include "tests/plugins/pitch_support/pitch_test_controller.h"

#include <cstring>

#include "plugins/pitch/pitch_controller_params.h"
#include "plugins/pitch/pitch_editor.h"
#include "plugins/pitch/pitch_value_text.h"

namespace zantrel::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

PitchTestController* PitchTestController::create() {
    auto* controller = new PitchTestController;
    controller->initialize(nullptr);
    pitchRegisterParameters(controller->parameters);
    return controller;
}

tresult PitchTestController::getParamStringByValue(ParamID id, ParamValue value, String128 string) {
    char16_t text[128];
    if (string == nullptr || !pitchValueToText(id, value, text)) return kResultFalse;
    std::memcpy(string, text, sizeof text);
    return kResultOk;
}

IPlugView* PitchTestController::createView(FIDString name) { return pitchCreateEditor(name, this); }

VSTGUI::CView* PitchTestController::createCustomView(VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes&,
                                                     const VSTGUI::IUIDescription*, VSTGUI::VST3Editor*) {
    return pitchCreateCustomView(name, this);
}

std::string pitchResourceDirectory() { return ZANTREL_PITCH_RESOURCES; }

}  // namespace zantrel::test
