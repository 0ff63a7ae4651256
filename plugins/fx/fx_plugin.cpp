// The effect plug-in shell: one source built once per effect kind. The build
// fixes ZANTREL_FX_KIND (the FxKind value), and only that kind's row of the
// build table ends up in the binary.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "dsp/fx_engine.h"
#include "dsp/fx_kind.h"
#include "plugins/common/flush_to_zero.h"
#include "plugins/common/param_handoff.h"
#include "plugins/common/plugin_factory.h"
#include "plugins/fx/fx_block.h"
#include "plugins/fx/fx_controller_params.h"
#include "plugins/fx/fx_editor.h"
#include "plugins/fx/fx_graph.h"
#include "plugins/fx/fx_meters.h"
#include "plugins/fx/fx_params.h"
#include "plugins/fx/fx_state.h"
#include "plugins/fx/fx_value_text.h"
#include "platform/gui/vst3/vst3editor.h"
#include "platform/vst3/sdk/audioeffect.h"
#include "platform/vst3/sdk/editcontroller.h"
#include "platform/vst3/sdk/fuid.h"
#include "platform/vst3/sdk/module.h"
#include "platform/vst3/sdk/ustring.h"

#ifndef ZANTREL_FX_KIND
#error "ZANTREL_FX_KIND must name the effect kind of this build"
#endif

using namespace Steinberg;
using namespace Steinberg::Vst;
using zantrel::FxKind;

namespace {

struct FxBuild {
    FxKind kind;
    const char* name;
    const char* controllerName;
    const char* subCategories;
    const char* version;
    uint32 processorWords[4];
    uint32 controllerWords[4];
};

constexpr FxBuild kBuilds[] = {
    {FxKind::harmony, "Zantrel Harmony", "Zantrel Harmony Controller", "Fx|Pitch Shift", "0.1.0",
     {0xA979B20A, 0x5CCE4B4F, 0x8B80F827, 0x995FB36A}, {0x9F8DAB1E, 0x42AC4161, 0xB918DC65, 0xBA1B530D}},
    {FxKind::equalizer, "Zantrel Vocal EQ", "Zantrel Vocal EQ Controller", "Fx|EQ", "0.1.0",
     {0x52371F35, 0x865C46F5, 0x90EB160F, 0x70C34976}, {0x15970E66, 0xDD734480, 0xB3317E81, 0x66C22BF2}},
    {FxKind::autoKey, "Zantrel AutoKey", "Zantrel AutoKey Controller", "Fx|Analyzer", "0.1.0",
     {0x331D1813, 0xD4E6424B, 0xA7FFBAC4, 0x7001178B}, {0x63D88265, 0x6D2943E0, 0x9BCDED24, 0xC79B8E06}},
    {FxKind::vocoder, "Zantrel Vocoder", "Zantrel Vocoder Controller", "Fx|Modulation", "0.1.0",
     {0x637C9365, 0xA4E0452D, 0x904ADFF2, 0x5EE0B5EA}, {0x5A7FABE2, 0xF279435C, 0x80888972, 0x0FB4D9B4}},
    {FxKind::compressor, "Zantrel Vocal Compressor", "Zantrel Vocal Compressor Controller", "Fx|Dynamics", "0.1.0",
     {0x28003AF6, 0xEB6E4349, 0xBF8CCE98, 0x03E23EE9}, {0x58EF83E0, 0x9D224128, 0x997F0009, 0xEB4B1CA2}},
    {FxKind::deEsser, "Zantrel De-Esser", "Zantrel De-Esser Controller", "Fx|Dynamics", "0.1.0",
     {0xAF99EC12, 0xEA79406D, 0xAD98052F, 0xDDE7713D}, {0x669D10E4, 0x8A0A4FC9, 0x919809BC, 0x9AD3C44F}},
    {FxKind::radioVoice, "Zantrel Radio Voice", "Zantrel Radio Voice Controller", "Fx|Filter", "0.1.0",
     {0x4B7B84BC, 0x971A4FC7, 0x84781BEE, 0xC2A05630}, {0x29CFF61F, 0x58CB4A23, 0x89333377, 0x78B2B142}},
    {FxKind::autoWah, "Zantrel Auto Wah", "Zantrel Auto Wah Controller", "Fx|Filter", "0.1.0",
     {0xE2C19B5F, 0x68BC4D94, 0x87BC9311, 0x3ED5B452}, {0x1E39EAAC, 0x429A4071, 0x97E2FA83, 0x7E42D64C}},
    {FxKind::reverb, "Zantrel Vocal Reverb", "Zantrel Vocal Reverb Controller", "Fx|Reverb", "0.1.0",
     {0xFBA96843, 0xD20A46FD, 0xAB0AA1D1, 0xC18B3306}, {0xE178E3E9, 0x52884900, 0x8AD2E024, 0x6C9508FA}},
    {FxKind::robotVox, "Zantrel Robot Vox", "Zantrel Robot Vox Controller", "Fx|Modulation", "0.1.0",
     {0x29399DFF, 0xCDDD4E8E, 0xA40D649D, 0xED205901}, {0x0829D171, 0x15854B68, 0x95FE30C1, 0x83A32250}},
    {FxKind::tremolo, "Zantrel Pulse Tremolo", "Zantrel Pulse Tremolo Controller", "Fx|Modulation", "0.1.0",
     {0x8DFEF524, 0x2493489E, 0x83CC5D36, 0xE899BEE0}, {0x1CF3150C, 0xD3EB495B, 0x9A14A019, 0x7A866A05}},
};

consteval FxBuild buildFor(FxKind kind) {
    for (const FxBuild& build : kBuilds) {
        if (build.kind == kind) return build;
    }
    throw "no build row for this effect kind";
}

constexpr FxKind kKind = static_cast<FxKind>(ZANTREL_FX_KIND);
constexpr FxBuild kBuild = buildFor(kKind);

const FUID kProcessorUID(kBuild.processorWords[0], kBuild.processorWords[1], kBuild.processorWords[2],
                         kBuild.processorWords[3]);
const FUID kControllerUID(kBuild.controllerWords[0], kBuild.controllerWords[1], kBuild.controllerWords[2],
                          kBuild.controllerWords[3]);

constexpr uint32 kHarmonyLatency = 1024;
constexpr double kReverbTailSeconds = 8.2;

// ---------------------------------------------------------------------------
// Processor

class FxProcessor : public AudioEffect {
public:
    static FUnknown* createInstance(void* context);

    FxProcessor() : handoff(initialParams()), engine(kKind) { params = initialParams(); }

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
    uint32 getTailSamples() override;

    // Defaults of the kind's controls; unused slots and Bypass 0.
    static zantrel::FxParams initialParams();

    // Audio thread's own copy; the main thread reaches it only via `handoff`.
    zantrel::FxParams params{};
    zantrel::FxMeterValues meterCache{};
    zantrel::ParamHandoff<zantrel::kFxParamSlots> handoff;
    zantrel::FxEngine engine;
};

zantrel::FxParams FxProcessor::initialParams() {
    zantrel::FxParams values{};
    const zantrel::FxSpec& spec = zantrel::fxSpec(kKind);
    for (int32 i = 0; i < spec.count; ++i) {
        const zantrel::FxControl& row = spec.controls[static_cast<size_t>(i)];
        values[static_cast<size_t>(i)] = zantrel::fxNormalize(row, row.defaultValue);
    }
    return values;
}

FUnknown* FxProcessor::createInstance(void*) {
    auto* processor = new FxProcessor;
    processor->setControllerClass(kControllerUID);
    return static_cast<IAudioProcessor*>(processor);
}

tresult FxProcessor::initialize(FUnknown* context) {
    if (AudioEffect::initialize(context) != kResultOk) return kResultFalse;
    addAudioInput(u"Vocal input", SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
    addAudioOutput(u"Processed vocal", SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
    if constexpr (kKind == FxKind::vocoder) {
        addEventInput(u"Carrier MIDI", 1, kMain, BusInfo::kDefaultActive);
    }
    return kResultOk;
}

tresult FxProcessor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                int32 numOuts) {
    if (!zantrel::isMatchingMonoOrStereoPair(inputs, numIns, outputs, numOuts)) return kResultFalse;
    return AudioEffect::setBusArrangements(inputs, 1, outputs, 1);
}

tresult FxProcessor::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 FxProcessor::getLatencySamples() { return kKind == FxKind::harmony ? kHarmonyLatency : 0; }

uint32 FxProcessor::getTailSamples() {
    if constexpr (kKind == FxKind::harmony) return kHarmonyLatency;
    if constexpr (kKind == FxKind::reverb) {
        // The host's rate as stored, not the engine's clamped one; truncated toward zero.
        const double tail = processSetup.sampleRate * kReverbTailSeconds;
        if (!(tail > 0.0)) return 0;
        if (tail >= 4294967295.0) return 0xFFFFFFFEu;
        return static_cast<uint32>(tail);
    }
    return 0;
}

tresult FxProcessor::setupProcessing(ProcessSetup& setup) {
    engine.reset(setup.sampleRate);
    return AudioEffect::setupProcessing(setup);
}

tresult FxProcessor::setProcessing(TBool state) {
    if (state != 0) engine.reset(processSetup.sampleRate);
    return AudioEffect::setProcessing(state);
}

// A state stored on the main thread replaces the audio thread's values at the
// start of a block; after the block's own changes are taken, the result is
// published back so the next getState sees it (also after a 0-sample block).
tresult FxProcessor::process(ProcessData& data) {
    const zantrel::ScopedFlushToZero flushToZero;
    handoff.takeFromMain(params);
    zantrel::fxTakeParameterChanges(kKind, data.inputParameterChanges, params);
    if constexpr (kKind == FxKind::vocoder) zantrel::fxTakeCarrierNotes(data.inputEvents, params);
    handoff.publishFromAudio(params);

    switch (zantrel::fxRunBlock(engine, params, data)) {
        case zantrel::FxBlockOutcome::empty: return kResultOk;
        case zantrel::FxBlockOutcome::refused: return kResultFalse;
        case zantrel::FxBlockOutcome::processed: break;
    }
    if constexpr (zantrel::fxMeterRange(kKind).count > 0) {
        zantrel::fxSendMeters(kKind, zantrel::fxMeterValues(engine), meterCache, data.outputParameterChanges);
    }
    return kResultOk;
}

// All or nothing: a refused stream leaves every value as it was. The engine is
// not reset; the values reach it through the next block's control mapping.
tresult FxProcessor::setState(IBStream* state) {
    zantrel::FxParams scratch{};
    if (!zantrel::readState(state, scratch)) return kResultFalse;
    handoff.storeFromMain(scratch);
    return kResultOk;
}

tresult FxProcessor::getState(IBStream* state) {
    return zantrel::writeState(state, handoff.loadForMain()) ? kResultOk : kResultFalse;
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

FUnknown* FxController::createInstance(void*) { return static_cast<IEditController*>(new FxController); }

tresult FxController::initialize(FUnknown* context) {
    if (EditController::initialize(context) != kResultOk) return kResultFalse;
    zantrel::fxRegisterParameters(kKind, parameters);
    return kResultOk;
}

IPlugView* FxController::createView(FIDString name) { return zantrel::fxCreateEditor(name, kKind, this); }

VSTGUI::CView* FxController::createCustomView(VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes&,
                                              const VSTGUI::IUIDescription*, VSTGUI::VST3Editor*) {
    return zantrel::fxCreateGraphView(name, this, kKind);
}

// Takes over the kind's controls, then Bypass; the slots without a control are
// read and dropped, and the meters keep their values.
tresult FxController::setComponentState(IBStream* state) {
    zantrel::FxParams scratch{};
    if (!zantrel::readState(state, scratch)) return kResultFalse;
    const int32 count = zantrel::fxSpec(kKind).count;
    for (int32 id = 0; id < count; ++id) setParamNormalized(static_cast<ParamID>(id), scratch[static_cast<size_t>(id)]);
    setParamNormalized(zantrel::kFxBypassId, scratch[zantrel::kFxBypassId]);
    return kResultOk;
}

tresult FxController::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
    if (string == nullptr) return kResultFalse;
    char16_t text[128];
    if (!zantrel::fxValueToText(kKind, id, valueNormalized, text)) return kResultFalse;
    std::memcpy(string, text, sizeof text);
    return kResultOk;
}

tresult FxController::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) {
    return zantrel::fxTextToValue(kKind, id, string, valueNormalized) ? kResultOk : kResultFalse;
}

}  // namespace

// ---------------------------------------------------------------------------
// Factory

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* GetPluginFactory() {
    const zantrel::BundleRow row{kBuild.name,    kBuild.controllerName, kBuild.subCategories,
                                 kBuild.version, kProcessorUID,         kControllerUID,
                                 FxProcessor::createInstance, FxController::createInstance};
    return zantrel::bundleFactory(row);
}
