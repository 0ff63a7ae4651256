/*
 * Builds a pitch corrector edit controller inside the test process with the plug-in's parameters,
 * value text, editor and custom views. It lets a test override what getParamNormalized reports per
 * parameter. A forced value holds until the next setParamNormalized for that ID. PitchViewHost
 * pairs such a controller with a recording component handler and releases it on destruction.
 */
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
    // Initialisation comes before registration so the parameter container exists to be filled.
    controller->initialize(nullptr);
    pitchRegisterParameters(controller->parameters);
    return controller;
}

tresult PitchTestController::getParamStringByValue(ParamID id, ParamValue value, String128 string) {
    char16_t text[128];
    if (string == nullptr || !pitchValueToText(id, value, text)) return kResultFalse;
    // Copies the whole 128-unit buffer; pitchValueToText is expected to terminate the text within
    // it.
    std::memcpy(string, text, sizeof text);
    return kResultOk;
}

IPlugView* PitchTestController::createView(FIDString name) { return pitchCreateEditor(name, this); }

VSTGUI::CView* PitchTestController::createCustomView(VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes&,
                                                     const VSTGUI::IUIDescription*, VSTGUI::VST3Editor*) {
    return pitchCreateCustomView(name, this);
}

ParamValue PitchTestController::getParamNormalized(ParamID id) {
    const auto it = forced.find(id);
    return it != forced.end() ? it->second : EditController::getParamNormalized(id);
}

tresult PitchTestController::setParamNormalized(ParamID id, ParamValue value) {
    // Any real set ends the override for this ID.
    forced.erase(id);
    return EditController::setParamNormalized(id, value);
}

PitchViewHost::PitchViewHost()
    : controller(PitchTestController::create()), handler(host::make<host::ComponentHandler>()) {
    controller->setComponentHandler(handler.get());
}

PitchViewHost::~PitchViewHost() {
    // Terminates first, then drops the reference that create() handed out.
    controller->terminate();
    controller->release();
}

std::string pitchResourceDirectory() { return ZANTREL_PITCH_RESOURCES; }

}  // namespace zantrel::test
