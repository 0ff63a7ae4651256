#pragma once
// A doubler controller in the test process: the plug-in's parameter table,
// value text, editor and views as the bundle has them, so the views and
// doubler.uidesc can be driven offscreen; values may be forced.

#include <string>

#include "platform/gui/vst3/vst3editor.h"
#include "plugins/common/linear_controller.h"
#include "plugins/doubler/doubler_params.h"
#include "tests/support/view_test_controller.h"

namespace zantrel::test {

class DoublerTestController : public ForcingController<LinearController<kDoublerStoredParams>>,
                              public VSTGUI::VST3EditorDelegate {
public:
    // Initialised with the fifteen parameters; owned through its reference count.
    static DoublerTestController* create();

    Steinberg::IPlugView* createView(Steinberg::FIDString name) override;
    VSTGUI::CView* createCustomView(VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes& attributes,
                                    const VSTGUI::IUIDescription* description, VSTGUI::VST3Editor* editor) override;

private:
    DoublerTestController() : ForcingController(kDoublerParams, false) {}
};

using DoublerViewHost = ViewHost<DoublerTestController>;

// Where doubler.uidesc is in the source tree.
std::string doublerResourceDirectory();

}  // namespace zantrel::test
