// The pitch corrector plug-in: processor, controller and factory row. The
// block, the state, the parameter table and the value text live in the files
// beside this one; this file maps them onto the VST 3 classes.

#include <cstring>

#include "platform/gui/vst3/vst3editor.h"
#include "platform/vst3/sdk/editcontroller.h"
#include "platform/vst3/sdk/fuid.h"
#include "platform/vst3/sdk/module.h"
#include "plugins/common/flush_to_zero.h"
#include "plugins/common/plugin_factory.h"
#include "plugins/common/vocal_processor.h"
#include "plugins/pitch/pitch_block.h"
#include "plugins/pitch/pitch_controller_params.h"
#include "plugins/pitch/pitch_editor.h"
#include "plugins/pitch/pitch_params.h"
#include "plugins/pitch/pitch_state.h"
#include "plugins/pitch/pitch_value_text.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Both class IDs go into the factory row below, and the processor names its controller by the
// second one in createInstance.
const FUID kProcessorUID(0x82084FA4, 0xEAA94B77, 0x8C652517, 0xF66DA521);
const FUID kControllerUID(0xCCB88052, 0x811743D5, 0xA87ED1D8, 0xCAFCF5B6);

// Hosts are told the delay the output really has: the dry path's, which is
// also where the shifter's taps are centred, so bypass, Mix 0 and an
// unshifted voice null against a dry copy after the host's compensation.
constexpr uint32 kLatencySamples = zantrel::PitchCorrector::kDrySamples;

// ---------------------------------------------------------------------------
// Processor

class PitchProcessor : public zantrel::ParamProcessor<zantrel::kPitchParamCount> {
public:
    // Factory callback for the processor; the context argument is not used.
    static FUnknown* createInstance(void* context);

    PitchProcessor() : ParamProcessor(u"Tuned vocal", zantrel::pitchDefaults) {}

    uint32 getLatencySamples() override;
    tresult process(ProcessData& data) override;

    // The meter values as last sent, kept on the processor between blocks and handed to
    // pitchSendMeters with each processed block's fresh readings.
    zantrel::PitchMeterValues meterCache{};
    zantrel::PitchChannels channels;

private:
    // Runs on the ParamProcessor's signal reset and passes the new sample rate on to the channels.
    void resetSignal(double sampleRate) override { channels.reset(sampleRate); }
    // The sample rates this processor accepts, taken as kPitchShiftRates.
    zantrel::SampleRateRange sampleRates() const override { return zantrel::kPitchShiftRates; }
    // Version 3, and the older versions with defaults for the IDs they lack.
    // The correctors and the lane's clock run on through a restore.
    bool readParams(IBStream* stream, Params& values) override { return zantrel::readState(stream, values); }
    // The processor always saves through writeState, so its stream carries version 3, which the
    // controller's setComponentState reads back with the same readState.
    bool writeParams(IBStream* stream, const Params& values) override { return zantrel::writeState(stream, values); }
};

// The cast hands the factory the IAudioProcessor view of the object, and setControllerClass ties
// the processor to kControllerUID before any host sees it.
FUnknown* PitchProcessor::createInstance(void*) {
    auto* processor = new PitchProcessor;
    processor->setControllerClass(kControllerUID);
    return static_cast<IAudioProcessor*>(processor);
}

// The same count whatever the sample rate or parameter values.
uint32 PitchProcessor::getLatencySamples() { return kLatencySamples; }

tresult PitchProcessor::process(ProcessData& data) {
    // Held for the whole call, so flush-to-zero covers both the parameter intake and the block.
    const zantrel::ScopedFlushToZero flushToZero;
    // Changes are taken into params before pitchRunBlock reads them, so the block runs on this
    // block's values.
    takeBlockParams([&](Params& p) { zantrel::pitchTakeParameterChanges(data.inputParameterChanges, p); });

    // Starts at zero in every block and is filled only by pitchRunBlock.
    zantrel::PitchMeterValues meters{};
    // An empty block returns success without sending meters; a refused one returns kResultFalse
    // and sends none either. Only a processed block reaches the meter send.
    switch (zantrel::pitchRunBlock(channels, params, processSetup.sampleRate, data, meters)) {
        case zantrel::BlockOutcome::empty: return kResultOk;
        case zantrel::BlockOutcome::refused: return kResultFalse;
        case zantrel::BlockOutcome::processed: break;
    }
    zantrel::pitchSendMeters(meters, meterCache, data.outputParameterChanges);
    return kResultOk;
}

// ---------------------------------------------------------------------------
// Controller

class PitchController : public EditController, public VSTGUI::VST3EditorDelegate {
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

FUnknown* PitchController::createInstance(void*) { return static_cast<IEditController*>(new PitchController); }

tresult PitchController::initialize(FUnknown* context) {
    // Parameters are registered only after the base class has initialised; if that fails, none are
    // registered.
    if (EditController::initialize(context) != kResultOk) return kResultFalse;
    zantrel::pitchRegisterParameters(parameters);
    return kResultOk;
}

// Building the editor is left to pitchCreateEditor, which is given this controller.
IPlugView* PitchController::createView(FIDString name) { return zantrel::pitchCreateEditor(name, this); }

VSTGUI::CView* PitchController::createCustomView(VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes&,
                                                 const VSTGUI::IUIDescription*, VSTGUI::VST3Editor*) {
    // Custom views named in the editor description are built with this controller too.
    return zantrel::pitchCreateCustomView(name, this);
}

// IDs an older version lacks take their defaults; the meters keep theirs.
tresult PitchController::setComponentState(IBStream* state) {
    // The copy starts from the defaults, so IDs an older state version lacks keep them, and a
    // failed read leaves the controller unchanged.
    zantrel::PitchParams scratch = zantrel::pitchDefaults;
    if (!zantrel::readState(state, scratch)) return kResultFalse;
    for (ParamID id = 0; id < zantrel::kPitchParamCount; ++id) {
        // Only stored IDs are set, so the meter parameters keep their current values.
        if (zantrel::pitchIsStoredId(id)) setParamNormalized(id, scratch[id]);
    }
    return kResultOk;
}

tresult PitchController::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
    // A null buffer is refused before any text is formed.
    if (string == nullptr) return kResultFalse;
    char16_t text[128];
    if (!zantrel::pitchValueToText(id, valueNormalized, text)) return kResultFalse;
    // text has the same 128 units as String128, so the whole buffer, terminator included, is
    // copied.
    std::memcpy(string, text, sizeof text);
    return kResultOk;
}

tresult PitchController::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) {
    // On failure valueNormalized keeps what it held.
    return zantrel::pitchTextToValue(id, string, valueNormalized) ? kResultOk : kResultFalse;
}

}  // namespace

// ---------------------------------------------------------------------------
// Factory

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* GetPluginFactory() {
    // Names, category, version, both class IDs and both create functions, in the order BundleRow
    // takes them.
    const zantrel::BundleRow row{"Zantrel Pitch Corrector",      "Zantrel Pitch Corrector Controller",
                                 "Fx|Pitch Shift",               "0.4.0",
                                 kProcessorUID,                  kControllerUID,
                                 PitchProcessor::createInstance, PitchController::createInstance};
    return zantrel::bundleFactory(row);
}
