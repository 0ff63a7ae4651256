#pragma once
// One plug-in as a host drives it: the processor and its controller created
// from a module's factory, wired together, set up, run block by block, saved
// and restored, and shut down in the order hosts use.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/component_handler.h"
#include "host/connection_proxy.h"
#include "host/event_list.h"
#include "host/module.h"
#include "host/parameter_changes.h"
#include "platform/vst3/abi/controller.h"
#include "platform/vst3/abi/processor.h"

namespace zantrel::host {

struct BusDescription {
    int32 mediaType;
    int32 direction;
    int32 channelCount;
    std::string name;
    int32 busType;
    uint32 flags;
};

struct ParameterDescription {
    Vst::ParamID id;
    std::string title;
    std::string shortTitle;
    std::string units;
    int32 stepCount;
    double defaultValue;
    int32 unitId;
    int32 flags;
};

struct NoteOn {
    int32 offset;
    int16 pitch;
    float velocity = 1.0f;
    int16 channel = 0;
    int32 busIndex = 0;
};

// The host's transport as process() sees it: a playing project whose
// position advances block by block from where it was placed, optionally
// cycling over a loop, or no process context at all.
struct Transport {
    bool context = true;  // false: process() receives no ProcessContext
    int64 position = 0;   // project time in samples of the next block's first sample
    // With loopEnd > loopStart, playing up to loopEnd jumps back to loopStart
    // (processAll never lets a block cross loopEnd); a playhead placed at or
    // after loopEnd plays on.
    int64 loopStart = 0;
    int64 loopEnd = 0;

    bool loops() const { return loopEnd > loopStart; }
};

class PluginInstance {
public:
    // Creates the first class of category "Audio Module Class" (or the class
    // of `classId`, 32 hex digits), initialises it and its controller, hands the
    // processor's state to the controller and connects the two through
    // proxies, as hosts do. Null and a
    // reason in `error` on failure.
    static std::unique_ptr<PluginInstance> create(Module& module, std::string& error,
                                                  const std::string& classId = "");
    // Stops processing if running, disconnects (before either half is
    // released), terminates and releases.
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    Vst::IComponent* component() const { return component_.get(); }
    Vst::IAudioProcessor* processor() const { return processor_.get(); }
    // Null when the plug-in has no controller.
    Vst::IEditController* controller() const { return controller_.get(); }
    ComponentHandler& handler() const { return *handler_; }
    bool connected() const { return connected_; }
    // The proxy each half was connected to; null when not connected.
    ConnectionProxy* componentProxy() const { return componentProxy_.get(); }
    ConnectionProxy* controllerProxy() const { return controllerProxy_.get(); }
    bool singleObject() const { return singleObject_; }

    std::vector<BusDescription> buses(int32 mediaType, int32 direction) const;
    // Asks for `channels` (1 = mono, 2 = stereo) on the main input and output,
    // other buses keep theirs; true when the plug-in accepted.
    bool setMainChannels(int32 channels);
    // Channel count of an audio bus from its current arrangement.
    int32 busChannels(int32 direction, int32 index) const;

    // 32-bit real-time set-up; sizes the scratch buffers for `maxBlock`.
    tresult setupProcessing(double sampleRate, int32 maxBlock, int32 sampleSize = Vst::kSample32);
    // Activates every bus, then setActive(true) and setProcessing(true), and
    // places the playhead at the transport's position.
    // False when setActive refuses (setProcessing may answer not-implemented).
    bool start();
    // setProcessing(false), setActive(false); nothing when not started.
    void stop();
    bool running() const { return running_; }

    // Takes effect at once: the next block starts at `transport.position`.
    void setTransport(const Transport& transport);
    const Transport& transport() const { return transport_; }
    // Project time of the next block.
    int64 position() const { return context_.projectTimeSamples; }

    // One block of `numSamples` (0 allowed, up to the set-up's maximum) on the
    // main buses: `inputs`/`outputs` hold one pointer per main-bus channel
    // (null lists mean no buffers). Extra buses read silence and write to
    // scratch. Returns process()'s result; output changes land in
    // outputChanges(). Allocates nothing once started and warmed up.
    tresult processBlock(const float* const* inputs, float* const* outputs, int32 numSamples,
                         const std::vector<ParamPoint>& changes = {}, const std::vector<NoteOn>& notes = {});
    // Runs whole channel buffers through in blocks of `blockSize`; the last
    // block may be shorter, and a looping transport ends a block at the loop's
    // end. Changes and notes go into the first block. The
    // output changes of every block are gathered in allOutputChanges().
    tresult processAll(const std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs,
                       int32 blockSize, const std::vector<ParamPoint>& changes = {},
                       const std::vector<NoteOn>& notes = {});
    const std::vector<ParamPoint>& outputChanges() const { return outputChanges_; }
    const std::vector<ParamPoint>& allOutputChanges() const { return allOutputChanges_; }
    // Makes the output queue refuse new parameters, as a host out of room would.
    void setOutputQueuesRefused(bool refused) { outputParams_->setRefuseNewQueues(refused); }
    // Hands `changes` to process() as its output changes in place of the
    // host's own list; null gives the plug-in no output changes at all. The
    // caller keeps it alive while blocks run; useOwnOutputChanges() goes back.
    void replaceOutputChanges(Vst::IParameterChanges* changes) {
        outputOverride_ = changes;
        outputReplaced_ = true;
    }
    void useOwnOutputChanges() { outputReplaced_ = false; }

    // Processor state through a memory stream; nullopt when getState fails.
    std::optional<std::vector<uint8_t>> saveState();
    // setState on the processor, then setComponentState on the controller with
    // the same bytes; false when either refuses.
    bool restoreState(const std::vector<uint8_t>& bytes);

    std::vector<ParameterDescription> parameters() const;
    std::optional<std::string> valueToString(Vst::ParamID id, double normalized) const;
    std::optional<double> stringToValue(Vst::ParamID id, const std::string& text) const;
    uint32 latency() const { return processor_->getLatencySamples(); }
    uint32 tail() const { return processor_->getTailSamples(); }
    const Vst::ProcessSetup& setup() const { return setup_; }

private:
    PluginInstance() = default;
    bool connect(std::string& error);
    // Disconnects both halves from their proxies and drops the proxies.
    void disconnect();
    // Sizes the per-bus buffer tables from the current arrangements.
    void prepareBuses();
    // Fills the process context for the transport at `position`.
    void placePlayhead(int64 position);
    // Frames the next block may take before the loop's end.
    int64 framesBeforeLoopEnd() const;

    Ref<Vst::IComponent> component_;
    Ref<Vst::IAudioProcessor> processor_;
    Ref<Vst::IEditController> controller_;
    Ref<ConnectionProxy> componentProxy_;
    Ref<ConnectionProxy> controllerProxy_;
    Ref<HostApplication> host_;
    Ref<ComponentHandler> handler_;
    Ref<ParameterChanges> inputParams_;
    Ref<ParameterChanges> outputParams_;
    Vst::IParameterChanges* outputOverride_ = nullptr;
    bool outputReplaced_ = false;
    Ref<EventList> inputEvents_;
    bool componentInitialized_ = false;
    bool controllerInitialized_ = false;
    bool singleObject_ = false;
    bool connected_ = false;
    bool running_ = false;

    Vst::ProcessSetup setup_{Vst::kRealtime, Vst::kSample32, 0, 44100.0};
    Vst::ProcessContext context_{};
    Transport transport_;
    struct BusTable {
        std::vector<Vst::AudioBusBuffers> buffers;
        std::vector<std::vector<float*>> channels;
    };
    BusTable inBuses_;
    BusTable outBuses_;
    bool busesPrepared_ = false;
    std::vector<float> silence_;
    std::vector<float> scratch_;
    std::vector<ParamPoint> outputChanges_;
    std::vector<ParamPoint> allOutputChanges_;
};

}  // namespace zantrel::host
