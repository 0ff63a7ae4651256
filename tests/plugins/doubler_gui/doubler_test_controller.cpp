/*
 * Builds the doubler test controller on the plug-in's own editor code: create initialises a new
 * controller with no host context, and editor and custom-view requests go straight to the
 * doubler's factories with this controller.
 */
#include "tests/plugins/doubler_gui/doubler_test_controller.h"

#include "plugins/doubler/doubler_editor.h"

namespace zantrel::test {

DoublerTestController* DoublerTestController::create() {
    auto* controller = new DoublerTestController;
    controller->initialize(nullptr);
    return controller;
}

Steinberg::IPlugView* DoublerTestController::createView(Steinberg::FIDString name) {
    return doublerCreateEditor(name, this);
}

VSTGUI::CView* DoublerTestController::createCustomView(VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes&,
                                                       const VSTGUI::IUIDescription*, VSTGUI::VST3Editor*) {
    return doublerCreateCustomView(name, this);
}

// The path is fixed when the tests are built.
std::string doublerResourceDirectory() { return ZANTREL_DOUBLER_RESOURCES; }

}  // namespace zantrel::test
