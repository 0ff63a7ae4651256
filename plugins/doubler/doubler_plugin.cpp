// The doubler plug-in: two delayed, slowly drifting voices added to a vocal,
// spread across the stereo image and blended with it.

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/vocal_doubler.h"
#include "platform/gui/vst3/vst3editor.h"
#include "platform/vst3/sdk/fuid.h"
#include "platform/vst3/sdk/module.h"
#include "plugins/common/flush_to_zero.h"
#include "plugins/common/linear_controller.h"
#include "plugins/common/meter_send.h"
#include "plugins/common/plugin_factory.h"
#include "plugins/common/process_block.h"
#include "plugins/common/tail_samples.h"
#include "plugins/common/vocal_processor.h"
#include "plugins/doubler/doubler_editor.h"
#include "plugins/doubler/doubler_params.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

const FUID kProcessorUID(0x328ED662, 0x03844E07, 0x990E72DB, 0xB05D1791);
const FUID kControllerUID(0x02FA6405, 0x78D14DE1, 0xB1257A0B, 0x8E1CBC16);

// The voices ring on after the input stops for the longest delay and drift
// (86 ms at most); the tail allows 0.15 s.
constexpr double kTailSeconds = 0.15;

// ---------------------------------------------------------------------------
// Processor

class DoublerProcessor : public zantrel::ParamProcessor<zantrel::kDoublerStoredParams> {
public:
    static FUnknown* createInstance(void* context);

    DoublerProcessor() : ParamProcessor(u"Doubled vocal", zantrel::kDoublerDefaults) {}

    uint32 getTailSamples() override;
    tresult process(ProcessData& data) override;

    // Input, output, voice A and voice B peaks as last sent; never reset.
    std::array<double, zantrel::kDoublerMeters> meterCache{};
    zantrel::VocalDoubler doubler;

private:
    void resetSignal(double sampleRate) override { doubler.reset(sampleRate); }
    // The frame loop, silence flags and meters of a block that passed its checks.
    void runFrames(ProcessData& data, bool stereo);
};

FUnknown* DoublerProcessor::createInstance(void*) {
    auto* processor = new DoublerProcessor;
    processor->setControllerClass(kControllerUID);
    return static_cast<IAudioProcessor*>(processor);
}

// At the rate of the last accepted set-up: a rate that is not one is refused.
uint32 DoublerProcessor::getTailSamples() { return zantrel::tailSampleCount(processSetup.sampleRate * kTailSeconds); }

tresult DoublerProcessor::process(ProcessData& data) {
    const zantrel::ScopedFlushToZero flushToZero;
    takeBlockParams([&](Params& p) { zantrel::takeParameterChanges(data.inputParameterChanges, p); });

    zantrel::MainBuses buses;
    if (const auto early = zantrel::checkMainBuses(data, buses)) {
        return *early == zantrel::BlockOutcome::empty ? kResultOk : kResultFalse;
    }
    const bool stereo = buses.channels >= 2;
    if (buses.out->channelBuffers32[0] == nullptr || (stereo && buses.out->channelBuffers32[1] == nullptr)) {
        return kResultFalse;
    }
    runFrames(data, stereo);
    return kResultOk;
}

void DoublerProcessor::runFrames(ProcessData& data, bool stereo) {
    const zantrel::DoublerControls controls = zantrel::doublerControls(params);
    const AudioBusBuffers& in = data.inputs[0];
    AudioBusBuffers& out = data.outputs[0];
    // Mono feeds its one channel to both sides of the doubler; a missing
    // input channel reads as silence.
    constexpr int32 kPiece = 256;
    static constexpr float kSilentInput[kPiece] = {};
    const Sample32* inLeft = in.channelBuffers32[0];
    const Sample32* inRight = stereo ? in.channelBuffers32[1] : inLeft;
    Sample32* outLeft = out.channelBuffers32[0];
    Sample32* outRight = stereo ? out.channelBuffers32[1] : nullptr;

    // A NaN sample (which bypass lets through) never counts as larger, so it
    // does not reach the meters (as std::fmax passes over it).
    auto larger = [](double peak, double x) { return x > peak ? x : peak; };
    double inputPeak = 0.0, outputPeak = 0.0, voiceAPeak = 0.0, voiceBPeak = 0.0;
    bool leftSilent = true;
    bool rightSilent = true;
    float yLeft[kPiece];
    float yRight[kPiece];
    for (int32 start = 0; start < data.numSamples; start += kPiece) {
        const int32 n = std::min(kPiece, data.numSamples - start);
        const Sample32* l = inLeft != nullptr ? inLeft + start : kSilentInput;
        const Sample32* r = inRight != nullptr ? inRight + start : kSilentInput;
        // Input peaks first: a stereo block may be processed in place.
        inputPeak = zantrel::largestMagnitude(r, n, zantrel::largestMagnitude(l, n, inputPeak));
        float* yL = stereo ? outLeft + start : yLeft;
        float* yR = stereo ? outRight + start : yRight;
        doubler.processBlock(l, r, yL, yR, n, controls);
        voiceAPeak = larger(voiceAPeak, doubler.runPeakA);
        voiceBPeak = larger(voiceBPeak, doubler.runPeakB);
        if (!stereo) {
            for (int32 i = 0; i < n; ++i) outLeft[start + i] = (yL[i] + yR[i]) * 0.5f;
        }
        leftSilent = leftSilent && zantrel::isSilentRun(outLeft + start, n);
        outputPeak = zantrel::largestMagnitude(outLeft + start, n, outputPeak);
        if (stereo) {
            rightSilent = rightSilent && zantrel::isSilentRun(outRight + start, n);
            outputPeak = zantrel::largestMagnitude(outRight + start, n, outputPeak);
        }
    }
    out.silenceFlags = (leftSilent ? 1u : 0u) | (stereo && rightSilent ? 2u : 0u);

    const std::array<double, zantrel::kDoublerMeters> meters = {
        zantrel::peakMeterValue(inputPeak), zantrel::peakMeterValue(outputPeak), zantrel::peakMeterValue(voiceAPeak),
        zantrel::peakMeterValue(voiceBPeak)};
    zantrel::sendFallingMeters(data.outputParameterChanges, zantrel::kDoublerFirstMeterId, meters, meterCache);
}

// ---------------------------------------------------------------------------
// Controller

// Controls and Bypass show their clamped value; meters show x as given.
class DoublerController : public zantrel::LinearController<zantrel::kDoublerStoredParams>,
                          public VSTGUI::VST3EditorDelegate {
public:
    static FUnknown* createInstance(void*) { return static_cast<IEditController*>(new DoublerController); }

    DoublerController() : LinearController(zantrel::kDoublerParams, false) {}

    IPlugView* createView(FIDString name) override { return zantrel::doublerCreateEditor(name, this); }
    VSTGUI::CView* createCustomView(VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes&,
                                    const VSTGUI::IUIDescription*, VSTGUI::VST3Editor*) override {
        return zantrel::doublerCreateCustomView(name, this);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Factory

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* GetPluginFactory() {
    const zantrel::BundleRow row{"Zantrel Doubler",  "Zantrel Doubler Controller",  "Fx|Modulation",
                                 "0.1.1",            kProcessorUID,                 kControllerUID,
                                 DoublerProcessor::createInstance, DoublerController::createInstance};
    return zantrel::bundleFactory(row);
}
