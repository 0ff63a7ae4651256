#pragma once
// An effect controller in the test process: the kind's parameters and value
// text as the bundles register them, and the graph as the editor's delegate,
// so editors, views and their descriptions can be driven offscreen.

#include "dsp/fx_kind.h"
#include "platform/gui/vst3/vst3editor.h"
#include "platform/vst3/sdk/editcontroller.h"

namespace zantrel::test {

class FxTestController : public Steinberg::Vst::EditController, public VSTGUI::VST3EditorDelegate {
public:
    // Initialised with the kind's parameters; owned through its reference count.
    static FxTestController* create(FxKind kind);

    Steinberg::tresult getParamStringByValue(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value,
                                             Steinberg::Vst::String128 string) override;
    Steinberg::IPlugView* createView(Steinberg::FIDString name) override;
    VSTGUI::CView* createCustomView(VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes& attributes,
                                    const VSTGUI::IUIDescription* description, VSTGUI::VST3Editor* editor) override;

    FxKind kind() const { return kind_; }

private:
    explicit FxTestController(FxKind kind) : kind_(kind) {}
    FxKind kind_;
};

// Where the effect descriptions are in the source tree.
std::string fxResourceDirectory();

}  // namespace zantrel::test
