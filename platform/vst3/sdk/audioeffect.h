/*
 * The host drives this object through initialize, the bus and arrangement queries, setupProcessing
 * and terminate. Subclasses register buses with the add methods, set the controller ID and
 * override the processing calls that answer kNotImplemented here. The reference count lives in the
 * object itself, and each interface offered by queryInterface is a view of this one object.
 */
#pragma once
// Base of every audio processor: one object offering the component, audio
// processor, process-context and connection-point interfaces, with the bus
// lists, the stored process set-up and the controller's class ID.

#include "platform/vst3/abi/processor.h"
#include "platform/vst3/sdk/fuid.h"
#include "platform/vst3/sdk/funknown_impl.h"
#include "platform/vst3/sdk/peer_connection.h"
#include "platform/vst3/sdk/vstbus.h"

namespace Steinberg::Vst {

class AudioEffect : public IComponent,
                    public IAudioProcessor,
                    public IProcessContextRequirements,
                    public IConnectionPoint {
public:
    AudioEffect();
    virtual ~AudioEffect();
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // FUnknown
    tresult queryInterface(const TUID iid, void** obj) override;
    // The count lives in refCount; release hands the object to releaseObject together with that
    // count.
    uint32 addRef() override;
    uint32 release() override;

    // IPluginBase: a second initialize without terminate is refused;
    // terminate drops a peer the host left connected.
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;

    // IComponent
    tresult getControllerClassId(TUID classId) override;
    tresult setIoMode(IoMode mode) override;
    int32 getBusCount(MediaType type, BusDirection dir) override;
    tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
    tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
    tresult setActive(TBool state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;

    // IAudioProcessor
    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override;
    tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
    tresult canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 getLatencySamples() override;
    tresult setupProcessing(ProcessSetup& setup) override;
    tresult setProcessing(TBool state) override;
    tresult process(ProcessData& data) override;
    uint32 getTailSamples() override;

    // IProcessContextRequirements: nothing asked for.
    uint32 getProcessContextRequirements() override;

    // IConnectionPoint: keeps the peer until disconnect; takes no messages.
    tresult connect(IConnectionPoint* other) override;
    tresult disconnect(IConnectionPoint* other) override;
    tresult notify(IMessage* message) override;
    // Returns the peer stored by connect; terminate drops it.
    IConnectionPoint* getPeer() const { return peer.get(); }

    // Stored for getControllerClassId; an invalid FUID makes that call return kResultFalse.
    void setControllerClass(const FUID& cid) { controllerClass = cid; }

    // Buses start active and of main type unless told otherwise; event buses default to 16
    // channels.
    AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                             int32 flags = BusInfo::kDefaultActive);
    EventBus* addEventInput(const TChar* name, int32 channels = 16, BusType busType = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    EventBus* addEventOutput(const TChar* name, int32 channels = 16, BusType busType = kMain,
                             int32 flags = BusInfo::kDefaultActive);
    // Index lookups go through BusList::at, the same path the host's bus queries use.
    AudioBus* getAudioInput(int32 index) const { return audioInputs.at(index); }
    AudioBus* getAudioOutput(int32 index) const { return audioOutputs.at(index); }
    EventBus* getEventInput(int32 index) const { return eventInputs.at(index); }
    EventBus* getEventOutput(int32 index) const { return eventOutputs.at(index); }
    void removeAllBusses();

    FUnknown* getHostContext() const { return hostContext.get(); }

protected:
    // Real-time mode, 32-bit samples and 1024-sample blocks at 44100 Hz apply until
    // setupProcessing stores the host's values.
    ProcessSetup processSetup{kRealtime, kSample32, 1024, 44100.0};
    FUID controllerClass;

private:
    // Shared by getBusInfo and activateBus to map a type, direction and index to one bus.
    Bus* findBus(MediaType type, BusDirection dir, int32 index) const;

    RefCount refCount;
    // Held as an IPtr so that terminate's reset releases the context.
    IPtr<FUnknown> hostContext;
    PeerConnection peer;
    // Guards against a second initialize; terminate clears it.
    bool initialized = false;
    // Each list is tagged with its media type and direction.
    BusList<AudioBus> audioInputs{kAudio, kInput};
    BusList<AudioBus> audioOutputs{kAudio, kOutput};
    BusList<EventBus> eventInputs{kEvent, kInput};
    BusList<EventBus> eventOutputs{kEvent, kOutput};
};

}  // namespace Steinberg::Vst
