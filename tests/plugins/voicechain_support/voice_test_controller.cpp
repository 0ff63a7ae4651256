/*
 * Hands editor and custom-view creation to voiceCreateEditor and voiceCreateCustomView with this
 * controller. create() initialises the controller with no host context before returning it.
 */
#include "tests/plugins/voicechain_support/voice_test_controller.h"

#include "plugins/voicechain/voice_editor.h"

namespace zantrel::test {

VoiceTestController* VoiceTestController::create() {
    auto* controller = new VoiceTestController;
    controller->initialize(nullptr);
    return controller;
}

Steinberg::IPlugView* VoiceTestController::createView(Steinberg::FIDString name) {
    return voiceCreateEditor(name, this);
}

VSTGUI::CView* VoiceTestController::createCustomView(VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes&,
                                                     const VSTGUI::IUIDescription*, VSTGUI::VST3Editor*) {
    return voiceCreateCustomView(name, this);
}

std::string voiceResourceDirectory() { return ZANTREL_VOICE_RESOURCES; }

}  // namespace zantrel::test
