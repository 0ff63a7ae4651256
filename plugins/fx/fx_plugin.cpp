// The effect plug-in shell: one object code for every effect kind. Each
// bundle links its own build row (fx_this_build.cpp), which names the kind.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "dsp/fx_engine.h"
#include "dsp/fx_kind.h"
#include "plugins/common/flush_to_zero.h"
#include "plugins/common/param_state.h"
#include "plugins/common/plugin_factory.h"
#include "plugins/common/tail_samples.h"
#include "plugins/common/vocal_processor.h"
#include "plugins/fx/fx_block.h"
#include "plugins/fx/fx_build_row.h"
#include "plugins/fx/fx_controller_params.h"
#include "plugins/fx/fx_editor.h"
#include "plugins/fx/fx_graph.h"
#include "plugins/fx/fx_meters.h"
#include "plugins/fx/fx_params.h"
#include "plugins/fx/fx_value_text.h"
#include "platform/gui/vst3/vst3editor.h"
#include "platform/vst3/sdk/audioeffect.h"
#include "platform/vst3/sdk/editcontroller.h"
#include "platform/vst3/sdk/fuid.h"
#include "platform/vst3/sdk/module.h"
#include "platform/vst3/sdk/ustring.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using zantrel::FxKind;

namespace {

// This is the row fx_this_build.cpp fixed at compile time; every kind test in this file checks its
// kind.
const zantrel::FxBuild& kBuild = zantrel::kFxThisBuild;

// Each class ID is built straight from the row's four 32-bit words.
const FUID kProcessorUID(kBuild.processorWords[0], kBuild.processorWords[1], kBuild.processorWords[2],
                         kBuild.processorWords[3]);
const FUID kControllerUID(kBuild.controllerWords[0], kBuild.controllerWords[1], kBuild.controllerWords[2],
                          kBuild.controllerWords[3]);

// Harmony reports this many samples both as latency and as tail.
constexpr uint32 kHarmonyLatency = 1024;
// The reverb tail in seconds; getTailSamples scales it by the set-up sample rate.
constexpr double kReverbTailSeconds = 8.2;

// ---------------------------------------------------------------------------
// Processor

class FxProcessor : public zantrel::ParamProcessor<zantrel::kFxParamSlots> {
public:
    static FUnknown* createInstance(void* context);

    // Starts from the kind's default values, with the engine built for this build's kind.
    FxProcessor() : ParamProcessor(u"Processed vocal", initialParams()), engine(kBuild.kind) {}

    tresult initialize(FUnknown* context) override;
    uint32 getLatencySamples() override;
    tresult process(ProcessData& data) override;
    uint32 getTailSamples() override;

    // Defaults of the kind's controls; unused slots and Bypass 0.
    static zantrel::FxParams initialParams();

    // Holds the last value sent for each meter slot, starting at 0; fxSendMeters compares new
    // values against it.
    zantrel::FxMeterValues meterCache{};
    zantrel::FxEngine engine;

private:
    // Base-class hook that resets the engine to a new sample rate.
    void resetSignal(double sampleRate) override { engine.reset(sampleRate); }
    // The sample rates this kind's engine accepts.
    zantrel::SampleRateRange sampleRates() const override { return zantrel::FxEngine::rates(kBuild.kind); }
};

zantrel::FxParams FxProcessor::initialParams() {
    zantrel::FxParams values{};
    const zantrel::FxSpec& spec = zantrel::fxSpec(kBuild.kind);
    for (int32 i = 0; i < spec.count; ++i) {
        const zantrel::FxControl& row = spec.controls[static_cast<size_t>(i)];
        // Defaults are stored normalised, the form the state and the host use.
        values[static_cast<size_t>(i)] = zantrel::fxNormalize(row, row.defaultValue);
    }
    return values;
}

FUnknown* FxProcessor::createInstance(void*) {
    auto* processor = new FxProcessor;
    // Tells the host which controller class pairs with this processor.
    processor->setControllerClass(kControllerUID);
    return static_cast<IAudioProcessor*>(processor);
}

tresult FxProcessor::initialize(FUnknown* context) {
    // A failed base initialisation is reported as kResultFalse, whatever the base returned.
    if (VocalProcessor::initialize(context) != kResultOk) return kResultFalse;
    if (kBuild.kind == FxKind::vocoder) {
        // Only the vocoder takes MIDI: one event bus with one channel feeds its carrier notes.
        addEventInput(u"Carrier MIDI", 1, kMain, BusInfo::kDefaultActive);
    }
    return kResultOk;
}

// Only harmony reports latency.
uint32 FxProcessor::getLatencySamples() { return kBuild.kind == FxKind::harmony ? kHarmonyLatency : 0; }

uint32 FxProcessor::getTailSamples() {
    if (kBuild.kind == FxKind::harmony) return kHarmonyLatency;
    if (kBuild.kind == FxKind::reverb) {
        // The rate of the last accepted set-up; truncated toward zero.
        return zantrel::tailSampleCount(processSetup.sampleRate * kReverbTailSeconds);
    }
    return 0;
}

tresult FxProcessor::process(ProcessData& data) {
    const zantrel::ScopedFlushToZero flushToZero;
    // Parameter changes and, for the vocoder, carrier notes are folded into the block's parameters
    // before fxRunBlock reads params.
    takeBlockParams([&](Params& p) {
        zantrel::fxTakeParameterChanges(kBuild.kind, data.inputParameterChanges, p);
        if (kBuild.kind == FxKind::vocoder) zantrel::fxTakeCarrierNotes(data.inputEvents, p);
    });

    switch (zantrel::fxRunBlock(engine, params, data)) {
        // An empty block succeeds without sending meters; a refused one returns kResultFalse, also
        // without meters.
        case zantrel::FxBlockOutcome::empty: return kResultOk;
        case zantrel::FxBlockOutcome::refused: return kResultFalse;
        case zantrel::FxBlockOutcome::processed: break;
    }
    // Kinds with no meter slots skip both computing and sending values.
    if (zantrel::fxMeterRange(kBuild.kind).count > 0) {
        zantrel::fxSendMeters(kBuild.kind, zantrel::fxMeterValues(engine), meterCache, data.outputParameterChanges);
    }
    return kResultOk;
}

// ---------------------------------------------------------------------------
// Controller

class FxController : public EditController, public VSTGUI::VST3EditorDelegate {
public:
    static FUnknown* createInstance(void* context);

    tresult initialize(FUnknown* context) override;
    IPlugView* createView(FIDString name) override;
    VSTGUI::CView* createCustomView(VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes& attributes,
                                    const VSTGUI::IUIDescription* description, VSTGUI::VST3Editor* editor) override;
    tresult setComponentState(IBStream* state) override;
    tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
    tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
};

// Returned as IEditController, the interface the factory hands out.
FUnknown* FxController::createInstance(void*) { return static_cast<IEditController*>(new FxController); }

tresult FxController::initialize(FUnknown* context) {
    if (EditController::initialize(context) != kResultOk) return kResultFalse;
    // Registers this kind's parameters into the controller's container.
    zantrel::fxRegisterParameters(kBuild.kind, parameters);
    return kResultOk;
}

IPlugView* FxController::createView(FIDString name) { return zantrel::fxCreateEditor(name, kBuild.kind, this); }

VSTGUI::CView* FxController::createCustomView(VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes&,
                                              const VSTGUI::IUIDescription*, VSTGUI::VST3Editor*) {
    // Builds the graph view named in the editor description for this kind.
    return zantrel::fxCreateGraphView(name, this, kBuild.kind);
}

// Takes over the kind's controls, then Bypass; the slots without a control are
// read and dropped, and the meters keep their values.
tresult FxController::setComponentState(IBStream* state) {
    const bool read = zantrel::applyParamState(state, zantrel::FxParams{}, [this](ParamID id, double value) {
        if (zantrel::fxIsControlId(kBuild.kind, id) || id == zantrel::kFxBypassId) setParamNormalized(id, value);
    });
    // Returns false when applyParamState reports that the stream could not be read.
    return read ? kResultOk : kResultFalse;
}

tresult FxController::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
    // A null host buffer is refused before any text is formed.
    if (string == nullptr) return kResultFalse;
    char16_t text[128];
    if (!zantrel::fxValueToText(kBuild.kind, id, valueNormalized, text)) return kResultFalse;
    // Copies the whole 128-unit buffer, terminator included, into the host's String128.
    std::memcpy(string, text, sizeof text);
    return kResultOk;
}

tresult FxController::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) {
    // Maps fxTextToValue's flag to kResultOk or kResultFalse; on false the value is left as it
    // was.
    return zantrel::fxTextToValue(kBuild.kind, id, string, valueNormalized) ? kResultOk : kResultFalse;
}

}  // namespace

// ---------------------------------------------------------------------------
// Factory

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* GetPluginFactory() {
    // One factory row: the build's names, subcategories and version, both class IDs and the two
    // create functions.
    const zantrel::BundleRow row{kBuild.name,    kBuild.controllerName, kBuild.subCategories,
                                 kBuild.version, kProcessorUID,         kControllerUID,
                                 FxProcessor::createInstance, FxController::createInstance};
    return zantrel::bundleFactory(row);
}
