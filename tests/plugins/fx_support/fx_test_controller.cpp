/*
 * Builds a test-process controller that serves the kind's parameters, value text, editor and graph
 * views through the same fx functions the bundles use. initialize runs first, with no host
 * context, and then the kind's parameters are registered.
 */
#include "tests/plugins/fx_support/fx_test_controller.h"

#include <cstring>

#include "plugins/fx/fx_controller_params.h"
#include "plugins/fx/fx_editor.h"
#include "plugins/fx/fx_graph.h"
#include "plugins/fx/fx_value_text.h"

namespace zantrel::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

FxTestController* FxTestController::create(FxKind kind) {
    auto* controller = new FxTestController(kind);
    controller->initialize(nullptr);
    fxRegisterParameters(kind, controller->parameters);
    return controller;
}

// Text goes into a local buffer and is copied whole (256 bytes, one String128) only on success, so
// a null string or a refused value answers kResultFalse and leaves the caller's text unchanged.
tresult FxTestController::getParamStringByValue(ParamID id, ParamValue value, String128 string) {
    char16_t text[128];
    if (string == nullptr || !fxValueToText(kind_, id, value, text)) return kResultFalse;
    std::memcpy(string, text, sizeof text);
    return kResultOk;
}

IPlugView* FxTestController::createView(FIDString name) { return fxCreateEditor(name, kind_, this); }

VSTGUI::CView* FxTestController::createCustomView(VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes&,
                                                  const VSTGUI::IUIDescription*, VSTGUI::VST3Editor*) {
    return fxCreateGraphView(name, this, kind_);
}

std::string fxResourceDirectory() { return ZANTREL_FX_RESOURCES; }

}  // namespace zantrel::test
