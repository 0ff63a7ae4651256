// The pitch corrector plug-in: processor, controller and factory row. The
// block, the state, the parameter table and the value text live in the files
// beside this one; this file maps them onto the VST 3 classes.

#include <cstring>

#include "platform/gui/vst3/vst3editor.h"
#include "platform/vst3/sdk/audioeffect.h"
#include "platform/vst3/sdk/editcontroller.h"
#include "platform/vst3/sdk/fuid.h"
#include "platform/vst3/sdk/module.h"
#include "plugins/common/flush_to_zero.h"
#include "plugins/common/param_handoff.h"
#include "plugins/common/plugin_factory.h"
#include "plugins/pitch/pitch_block.h"
#include "plugins/pitch/pitch_controller_params.h"
#include "plugins/pitch/pitch_editor.h"
#include "plugins/pitch/pitch_params.h"
#include "plugins/pitch/pitch_state.h"
#include "plugins/pitch/pitch_value_text.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

const FUID kProcessorUID(0x82084FA4, 0xEAA94B77, 0x8C652517, 0xF66DA521);
const FUID kControllerUID(0xCCB88052, 0x811743D5, 0xA87ED1D8, 0xCAFCF5B6);

// Both correctors delay their dry signal by 1023 samples; hosts are told
// 1024, as the harmony effect tells them.
constexpr uint32 kLatencySamples = 1024;

// ---------------------------------------------------------------------------
// Processor

class PitchProcessor : public AudioEffect {
public:
    static FUnknown* createInstance(void* context);

    PitchProcessor() : handoff(zantrel::pitchDefaults) {}

    tresult initialize(FUnknown* context) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;
    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override;
    tresult canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 getLatencySamples() override;
    tresult setupProcessing(ProcessSetup& setup) override;
    tresult setProcessing(TBool state) override;
    tresult process(ProcessData& data) override;

    // Audio thread's own copy; the main thread reaches it only via `handoff`.
    zantrel::PitchParams params = zantrel::pitchDefaults;
    zantrel::PitchMeterValues meterCache{};
    zantrel::PitchChannels channels;
    zantrel::ParamHandoff<zantrel::kPitchParamCount> handoff;
};

FUnknown* PitchProcessor::createInstance(void*) {
    auto* processor = new PitchProcessor;
    processor->setControllerClass(kControllerUID);
    return static_cast<IAudioProcessor*>(processor);
}

tresult PitchProcessor::initialize(FUnknown* context) {
    if (AudioEffect::initialize(context) != kResultOk) return kResultFalse;
    addAudioInput(u"Vocal input", SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
    addAudioOutput(u"Tuned vocal", SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
    return kResultOk;
}

tresult PitchProcessor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                   int32 numOuts) {
    if (!zantrel::isMatchingMonoOrStereoPair(inputs, numIns, outputs, numOuts)) return kResultFalse;
    return AudioEffect::setBusArrangements(inputs, 1, outputs, 1);
}

tresult PitchProcessor::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PitchProcessor::getLatencySamples() { return kLatencySamples; }

// The reset comes first, so a refused set-up still starts the correctors
// afresh at the rate it offered.
tresult PitchProcessor::setupProcessing(ProcessSetup& setup) {
    channels.reset(setup.sampleRate);
    return AudioEffect::setupProcessing(setup);
}

tresult PitchProcessor::setProcessing(TBool state) {
    if (state != 0) channels.reset(processSetup.sampleRate);
    return AudioEffect::setProcessing(state);
}

// A state stored on the main thread replaces the audio thread's values at the
// start of a block; after the block's own changes are taken, the result is
// published back so the next getState sees it (also after a 0-sample block).
tresult PitchProcessor::process(ProcessData& data) {
    const zantrel::ScopedFlushToZero flushToZero;
    handoff.takeFromMain(params);
    zantrel::pitchTakeParameterChanges(data.inputParameterChanges, params);
    handoff.publishFromAudio(params);

    zantrel::PitchMeterValues meters{};
    switch (zantrel::pitchRunBlock(channels, params, processSetup.sampleRate, data, meters)) {
        case zantrel::BlockOutcome::empty: return kResultOk;
        case zantrel::BlockOutcome::refused: return kResultFalse;
        case zantrel::BlockOutcome::processed: break;
    }
    zantrel::pitchSendMeters(meters, meterCache, data.outputParameterChanges);
    return kResultOk;
}

// All or nothing: IDs an older version lacks take their defaults, a refused
// stream leaves every value as it was. The correctors and the lane's clock
// run on.
tresult PitchProcessor::setState(IBStream* state) {
    zantrel::PitchParams scratch = zantrel::pitchDefaults;
    if (!zantrel::readState(state, scratch)) return kResultFalse;
    handoff.storeFromMain(scratch);
    return kResultOk;
}

tresult PitchProcessor::getState(IBStream* state) {
    return zantrel::writeState(state, handoff.loadForMain()) ? kResultOk : kResultFalse;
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
    if (EditController::initialize(context) != kResultOk) return kResultFalse;
    zantrel::pitchRegisterParameters(parameters);
    return kResultOk;
}

IPlugView* PitchController::createView(FIDString name) { return zantrel::pitchCreateEditor(name, this); }

VSTGUI::CView* PitchController::createCustomView(VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes&,
                                                 const VSTGUI::IUIDescription*, VSTGUI::VST3Editor*) {
    return zantrel::pitchCreateCustomView(name, this);
}

// IDs an older version lacks take their defaults; the meters keep theirs.
tresult PitchController::setComponentState(IBStream* state) {
    zantrel::PitchParams scratch = zantrel::pitchDefaults;
    if (!zantrel::readState(state, scratch)) return kResultFalse;
    for (ParamID id = 0; id < zantrel::kPitchParamCount; ++id) {
        if (zantrel::pitchIsStoredId(id)) setParamNormalized(id, scratch[id]);
    }
    return kResultOk;
}

tresult PitchController::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
    if (string == nullptr) return kResultFalse;
    char16_t text[128];
    if (!zantrel::pitchValueToText(id, valueNormalized, text)) return kResultFalse;
    std::memcpy(string, text, sizeof text);
    return kResultOk;
}

tresult PitchController::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) {
    return zantrel::pitchTextToValue(id, string, valueNormalized) ? kResultOk : kResultFalse;
}

}  // namespace

// ---------------------------------------------------------------------------
// Factory

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* GetPluginFactory() {
    const zantrel::BundleRow row{"Zantrel Pitch Corrector",      "Zantrel Pitch Corrector Controller",
                                 "Fx|Pitch Shift",               "0.4.0",
                                 kProcessorUID,                  kControllerUID,
                                 PitchProcessor::createInstance, PitchController::createInstance};
    return zantrel::bundleFactory(row);
}
