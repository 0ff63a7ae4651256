#pragma once
// A voice chain controller in the test process: the plug-in's parameters,
// value text, editor and signal views as the bundle has them, so the editor
// and its description can be driven offscreen.

#include <string>

#include "platform/gui/vst3/vst3editor.h"
#include "plugins/common/linear_controller.h"
#include "plugins/voicechain/voice_params.h"
#include "tests/support/view_test_controller.h"

namespace zantrel::test {

class VoiceTestController : public LinearController<kVoiceStoredParams>, public VSTGUI::VST3EditorDelegate {
public:
    // Initialised with the 13 parameters; owned through its reference count.
    static VoiceTestController* create();

    Steinberg::IPlugView* createView(Steinberg::FIDString name) override;
    VSTGUI::CView* createCustomView(VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes& attributes,
                                    const VSTGUI::IUIDescription* description, VSTGUI::VST3Editor* editor) override;

private:
    VoiceTestController() : LinearController(kVoiceParams, true) {}
};

// A test controller with a host's component handler that records its edits.
using VoiceViewHost = ViewHost<VoiceTestController>;

// Where voicechain.uidesc is in the source tree.
std::string voiceResourceDirectory();

}  // namespace zantrel::test
