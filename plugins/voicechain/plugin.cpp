// The voice chain plug-in: a vocal channel strip (high-pass, de-esser,
// presence shelf, compressor, output and mix), one chain per channel.

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/voice_chain.h"
#include "platform/gui/vst3/vst3editor.h"
#include "platform/vst3/sdk/fuid.h"
#include "platform/vst3/sdk/module.h"
#include "plugins/common/flush_to_zero.h"
#include "plugins/common/linear_controller.h"
#include "plugins/common/meter_send.h"
#include "plugins/common/plugin_factory.h"
#include "plugins/common/process_block.h"
#include "plugins/common/vocal_processor.h"
#include "plugins/voicechain/voice_editor.h"
#include "plugins/voicechain/voice_params.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

const FUID kProcessorUID(0x992DC6C5, 0xCA5F4F4C, 0xB2038FF6, 0x781A24CF);
const FUID kControllerUID(0xD7814AAD, 0x0DF74A25, 0xAB39EE8B, 0x0B14B812);

// ---------------------------------------------------------------------------
// Processor

class VoiceProcessor : public zantrel::ParamProcessor<zantrel::kVoiceStoredParams> {
public:
    static FUnknown* createInstance(void* context);

    VoiceProcessor() : ParamProcessor(u"Processed vocal", zantrel::kVoiceDefaults) {}

    tresult process(ProcessData& data) override;

    std::array<zantrel::VoiceChain, 2> chains;  // left (or mono), right
    // Input peak, output peak and gain reduction as last sent; never reset.
    std::array<double, zantrel::kVoiceMeters> meterCache{};

private:
    void resetSignal(double sampleRate) override {
        for (zantrel::VoiceChain& chain : chains) chain.reset(sampleRate);
    }

    struct BlockPeaks {
        double input = 0.0;
        double output = 0.0;
        double reductionDb = 0.0;
    };
    // One channel of a checked block through its chain; true when every
    // output sample is silent.
    bool runChannel(ProcessData& data, size_t channel, const zantrel::Controls& controls, BlockPeaks& peaks);
};

FUnknown* VoiceProcessor::createInstance(void*) {
    auto* processor = new VoiceProcessor;
    processor->setControllerClass(kControllerUID);
    return static_cast<IAudioProcessor*>(processor);
}

// A missing output channel is skipped, not refused: the other channel still
// runs, and a block without a common channel still updates the meters.
tresult VoiceProcessor::process(ProcessData& data) {
    const zantrel::ScopedFlushToZero flushToZero;
    takeBlockParams([&](Params& p) { zantrel::takeParameterChanges(data.inputParameterChanges, p); });

    zantrel::MainBuses buses;
    if (const auto early = zantrel::checkBlockBuses(data, buses)) {
        return *early == zantrel::BlockOutcome::empty ? kResultOk : kResultFalse;
    }
    const zantrel::Controls controls = zantrel::voiceControls(params);
    BlockPeaks peaks;
    uint64 silenceFlags = 0;
    for (size_t c = 0; c < chains.size() && static_cast<int32>(c) < buses.channels; ++c) {
        if (buses.out->channelBuffers32[c] == nullptr) continue;
        if (runChannel(data, c, controls, peaks)) silenceFlags |= uint64{1} << c;
    }
    buses.out->silenceFlags = silenceFlags;

    const std::array<double, zantrel::kVoiceMeters> meters = {
        zantrel::peakMeterValue(peaks.input), zantrel::peakMeterValue(peaks.output),
        std::clamp(peaks.reductionDb / zantrel::kVoiceReductionRangeDb, 0.0, 1.0)};
    zantrel::sendFallingMeters(data.outputParameterChanges, zantrel::kVoiceFirstMeterId, meters, meterCache);
    return kResultOk;
}

bool VoiceProcessor::runChannel(ProcessData& data, size_t channel, const zantrel::Controls& controls,
                                BlockPeaks& peaks) {
    const Sample32* input = data.inputs[0].channelBuffers32[channel];
    Sample32* output = data.outputs[0].channelBuffers32[channel];
    zantrel::VoiceChain& chain = chains[channel];
    // A missing input channel reads as silence.
    constexpr int32 kPiece = 256;
    static constexpr float kSilentInput[kPiece] = {};
    bool silent = true;
    // A NaN sample (which bypass lets through) never counts as larger, so it
    // does not reach the meters (as std::fmax passes over it).
    for (int32 start = 0; start < data.numSamples; start += kPiece) {
        const int32 n = std::min(kPiece, data.numSamples - start);
        const float* x = input != nullptr ? input + start : kSilentInput;
        // The input's peak first: the block may be processed in place.
        peaks.input = zantrel::largestMagnitude(x, n, peaks.input);
        chain.processBlock(x, output + start, n, controls);
        silent = silent && zantrel::isSilentRun(output + start, n);
        peaks.output = zantrel::largestMagnitude(output + start, n, peaks.output);
        peaks.reductionDb = std::max(peaks.reductionDb, chain.runPeakReduction);
    }
    return silent;
}

// ---------------------------------------------------------------------------
// Controller

// Every value shown, the meters' included, is clamped to 0..1 first; a value
// that is not a number is refused, since a clamp cannot make one of it.
class VoiceController : public zantrel::LinearController<zantrel::kVoiceStoredParams>,
                        public VSTGUI::VST3EditorDelegate {
public:
    static FUnknown* createInstance(void*) { return static_cast<IEditController*>(new VoiceController); }

    VoiceController() : LinearController(zantrel::kVoiceParams, true) {}

    tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override {
        if (!std::isfinite(valueNormalized)) return kResultFalse;
        return LinearController::getParamStringByValue(id, valueNormalized, string);
    }

    IPlugView* createView(FIDString name) override { return zantrel::voiceCreateEditor(name, this); }

    VSTGUI::CView* createCustomView(VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes&,
                                    const VSTGUI::IUIDescription*, VSTGUI::VST3Editor*) override {
        return zantrel::voiceCreateCustomView(name, this);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Factory

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* GetPluginFactory() {
    const zantrel::BundleRow row{"Zantrel Voice Chain", "Zantrel Voice Chain Controller", "Fx|Dynamics|Filter",
                                 "0.1.1",               kProcessorUID,                    kControllerUID,
                                 VoiceProcessor::createInstance, VoiceController::createInstance};
    return zantrel::bundleFactory(row);
}
