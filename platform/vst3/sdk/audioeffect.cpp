/*
 * Implements the default processor behaviour that plug-in processors inherit. It keeps buses in
 * four typed bus lists and guards its lifecycle with an initialized flag. For everything a
 * subclass does not override it gives conservative answers: 32-bit samples only, no latency, no
 * routing and no state. The host's bus queries resolve media type, direction and index through
 * findBus in one place, while subclasses register buses with the add methods and terminate clears
 * them.
 */
#include "platform/vst3/sdk/audioeffect.h"

namespace Steinberg::Vst {

AudioEffect::AudioEffect() = default;
AudioEffect::~AudioEffect() = default;

// The second template argument names the base through which IPluginBase and FUnknown are reached,
// giving one fixed pointer for those IDs.
tresult AudioEffect::queryInterface(const TUID iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    if (offerInterface<IComponent>(this, iid, obj) || offerInterface<IAudioProcessor>(this, iid, obj) ||
        offerInterface<IProcessContextRequirements>(this, iid, obj) || offerInterface<IConnectionPoint>(this, iid, obj) ||
        offerInterface<IPluginBase, IComponent>(this, iid, obj) || offerInterface<FUnknown, IComponent>(this, iid, obj)) {
        return kResultOk;
    }
    return noInterface(obj);
}

uint32 AudioEffect::addRef() { return refCount.increment(); }

uint32 AudioEffect::release() { return releaseObject(this, refCount); }

tresult AudioEffect::initialize(FUnknown* context) {
    // A repeated call keeps the first context and returns kResultFalse; only terminate clears the
    // flag.
    if (initialized) return kResultFalse;
    initialized = true;
    hostContext = context;
    return kResultOk;
}

tresult AudioEffect::terminate() {
    // terminate does not check the flag, so it also succeeds without a prior initialize, and
    // afterwards initialize is accepted again.
    peer.drop(this);
    removeAllBusses();
    hostContext.reset();
    initialized = false;
    return kResultOk;
}

tresult AudioEffect::getControllerClassId(TUID classId) {
    if (classId == nullptr) return kInvalidArgument;
    // Until setControllerClass stores a valid ID, the host gets kResultFalse and classId is left
    // untouched.
    if (!controllerClass.isValid()) return kResultFalse;
    controllerClass.toTUID(classId);
    return kResultOk;
}

tresult AudioEffect::setIoMode(IoMode) { return kResultOk; }

Bus* AudioEffect::findBus(MediaType type, BusDirection dir, int32 index) const {
    // A direction other than kInput or kOutput, or a media type other than kAudio or kEvent, gives
    // null; the callers turn null into kInvalidArgument.
    if (type == kAudio) return dir == kInput ? audioInputs.at(index) : dir == kOutput ? audioOutputs.at(index) : nullptr;
    if (type == kEvent) return dir == kInput ? eventInputs.at(index) : dir == kOutput ? eventOutputs.at(index) : nullptr;
    return nullptr;
}

int32 AudioEffect::getBusCount(MediaType type, BusDirection dir) {
    if (type == kAudio) return dir == kInput ? audioInputs.size() : dir == kOutput ? audioOutputs.size() : 0;
    if (type == kEvent) return dir == kInput ? eventInputs.size() : dir == kOutput ? eventOutputs.size() : 0;
    return 0;
}

tresult AudioEffect::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info) {
    const Bus* bus = findBus(type, dir, index);
    if (bus == nullptr) return kInvalidArgument;
    bus->getInfo(info);
    // Set after getInfo so the reported type and direction are always the ones the host asked for.
    info.mediaType = type;
    info.direction = dir;
    return kResultOk;
}

tresult AudioEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&) { return kNotImplemented; }

tresult AudioEffect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state) {
    Bus* bus = findBus(type, dir, index);
    if (bus == nullptr) return kInvalidArgument;
    bus->setActive(state != 0);
    return kResultOk;
}

tresult AudioEffect::setActive(TBool) { return kResultOk; }
tresult AudioEffect::setState(IBStream*) { return kNotImplemented; }
tresult AudioEffect::getState(IBStream*) { return kNotImplemented; }

tresult AudioEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                        int32 numOuts) {
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr)) {
        return kInvalidArgument;
    }
    // More arrangements than buses are refused before anything changes. Fewer are applied to the
    // first buses only: with two inputs and numIns 1, only input 0 changes.
    if (numIns > audioInputs.size() || numOuts > audioOutputs.size()) return kResultFalse;
    for (int32 i = 0; i < numIns; ++i) audioInputs.at(i)->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i) audioOutputs.at(i)->setArrangement(outputs[i]);
    return kResultTrue;
}

tresult AudioEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) {
    // Only audio buses have arrangements, so the event lists are not consulted here.
    const AudioBus* bus = dir == kInput ? audioInputs.at(index) : dir == kOutput ? audioOutputs.at(index) : nullptr;
    if (bus == nullptr) return kInvalidArgument;
    arr = bus->getArrangement();
    return kResultOk;
}

tresult AudioEffect::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 AudioEffect::getLatencySamples() { return 0; }
uint32 AudioEffect::getTailSamples() { return kNoTail; }

tresult AudioEffect::setupProcessing(ProcessSetup& setup) {
    // Mode, block size and rate are kept even when the sample size is refused.
    processSetup.processMode = setup.processMode;
    processSetup.maxSamplesPerBlock = setup.maxSamplesPerBlock;
    processSetup.sampleRate = setup.sampleRate;
    // canProcessSampleSize is virtual, so a subclass that accepts 64-bit widens this check; on
    // refusal, symbolicSampleSize keeps its previous value.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kResultFalse;
    processSetup.symbolicSampleSize = setup.symbolicSampleSize;
    return kResultOk;
}

tresult AudioEffect::setProcessing(TBool) { return kNotImplemented; }
tresult AudioEffect::process(ProcessData&) { return kNotImplemented; }
uint32 AudioEffect::getProcessContextRequirements() { return 0; }

tresult AudioEffect::connect(IConnectionPoint* other) { return peer.connect(other); }
tresult AudioEffect::disconnect(IConnectionPoint* other) { return peer.disconnect(other); }
tresult AudioEffect::notify(IMessage* message) { return message == nullptr ? kInvalidArgument : kResultFalse; }

AudioBus* AudioEffect::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags) {
    // The list takes ownership of the new bus and hands back a raw pointer, which the caller can
    // use to adjust it.
    return audioInputs.add(std::make_unique<AudioBus>(name, busType, flags, arr));
}

AudioBus* AudioEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags) {
    return audioOutputs.add(std::make_unique<AudioBus>(name, busType, flags, arr));
}

EventBus* AudioEffect::addEventInput(const TChar* name, int32 channels, BusType busType, int32 flags) {
    return eventInputs.add(std::make_unique<EventBus>(name, busType, flags, channels));
}

EventBus* AudioEffect::addEventOutput(const TChar* name, int32 channels, BusType busType, int32 flags) {
    return eventOutputs.add(std::make_unique<EventBus>(name, busType, flags, channels));
}

void AudioEffect::removeAllBusses() {
    audioInputs.clear();
    audioOutputs.clear();
    eventInputs.clear();
    eventOutputs.clear();
}

}  // namespace Steinberg::Vst
