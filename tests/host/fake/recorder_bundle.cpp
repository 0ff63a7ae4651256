// A plug-in that writes down every call a host makes, so tests can check the
// host's order of calls and what it hands over. Its processor halves the
// input, reports the block length as output parameter 100 and keeps one
// double as its state.

#include <cstring>
#include <string>

#include "platform/vst3/abi/controller.h"
#include "platform/vst3/abi/factory.h"
#include "platform/vst3/abi/processor.h"

// C linkage and default visibility let the host look up the entry points by name.
#define EXPORT extern "C" __attribute__((visibility("default")))

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// One journal shared by every object in the module, in call order; recorderTakeJournal hands it
// out and empties it.
std::string journal;

// Each entry is one line ending in a newline, so tests can compare the whole journal as text.
void note(const std::string& line) { journal += line + "\n"; }

// "proxy" unless the peer answers for the other half itself.
template <typename OtherHalf>
std::string peerKind(FUnknown* peer) {
    void* obj = nullptr;
    if (peer == nullptr) return "null";
    // A kResultOk that comes with a null object also counts as a proxy.
    if (peer->queryInterface(OtherHalf::iid.bytes, &obj) != kResultOk || obj == nullptr) return "proxy";
    // Releases the reference that the successful query added, so the check leaves the peer's count
    // as it was.
    static_cast<FUnknown*>(obj)->release();
    return "direct";
}

// Class ids of the two halves: the processor reports kControllerCid from getControllerClassId, and
// createInstance matches both.
constexpr InterfaceId kProcessorCid = makeInterfaceId(0x11111111, 0x22222222, 0x33333333, 0x44444444);
constexpr InterfaceId kControllerCid = makeInterfaceId(0x55555555, 0x66666666, 0x77777777, 0x88888888);

// Reads the host's name through IHostApplication, or gives "?" when there is no context or it
// lacks that interface, so each initialize line shows which context that half got.
std::string hostName(FUnknown* context) {
    void* obj = nullptr;
    if (context == nullptr || context->queryInterface(IHostApplication::iid.bytes, &obj) != kResultOk) return "?";
    auto* host = static_cast<IHostApplication*>(obj);
    String128 name{};
    host->getName(name);
    host->release();
    std::string out;
    // Narrows each UTF-16 unit to a char, which keeps ASCII as it is, and stops at the terminator
    // or after 128 units.
    for (int i = 0; i < 128 && name[i] != 0; ++i) out += static_cast<char>(name[i]);
    return out;
}

// Shared queryInterface: hands out the pointer paired with the first matching iid and adds a
// reference for it; no match gives kNoInterface and a null *obj.
template <typename Self>
tresult answer(Self* self, const TUID iid, void** obj, std::initializer_list<std::pair<InterfaceId, void*>> offers) {
    for (const auto& [id, ptr] : offers) {
        if (iidEqual(iid, id)) {
            self->addRef();
            *obj = ptr;
            return kResultOk;
        }
    }
    *obj = nullptr;
    return kNoInterface;
}

class Processor final : public IComponent, public IAudioProcessor, public IConnectionPoint {
public:
    // FUnknown and IPluginBase both map to the IComponent base, so either query returns the same
    // identity.
    tresult queryInterface(const TUID iid, void** obj) override {
        return answer(this, iid, obj,
                      {{FUnknown::iid, static_cast<IComponent*>(this)}, {IPluginBase::iid, static_cast<IComponent*>(this)},
                       {IComponent::iid, static_cast<IComponent*>(this)},
                       {IAudioProcessor::iid, static_cast<IAudioProcessor*>(this)},
                       {IConnectionPoint::iid, static_cast<IConnectionPoint*>(this)}});
    }
    // refs starts at 1 for the creator; the last release journals P.destroyed, so tests see when
    // the host let go.
    uint32 addRef() override { return ++refs; }
    uint32 release() override {
        if (--refs == 0) {
            note("P.destroyed");
            delete this;
            return 0;
        }
        return refs;
    }

    tresult initialize(FUnknown* context) override {
        note("P.initialize " + hostName(context));
        return kResultOk;
    }
    tresult terminate() override {
        note("P.terminate");
        return kResultOk;
    }
    tresult getControllerClassId(TUID classId) override {
        note("P.getControllerClassId");
        std::memcpy(classId, kControllerCid.bytes, 16);
        return kResultOk;
    }
    tresult setIoMode(IoMode) override { return kResultOk; }
    int32 getBusCount(MediaType type, BusDirection dir) override {
        // One audio bus in each direction and one event input bus; for events the count is 1 only
        // for kInput.
        return type == kAudio ? 1 : (dir == kInput ? 1 : 0);
    }
    tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override {
        // Only index 0, and only where a bus exists, so a query for an event output is refused.
        if (index != 0 || getBusCount(type, dir) == 0) return kInvalidArgument;
        std::memset(&bus, 0, sizeof bus);
        bus.mediaType = type;
        bus.direction = dir;
        // Audio buses report the channel count that setBusArrangements chose (2 until then); the
        // event bus reports one channel.
        bus.channelCount = type == kAudio ? channels : 1;
        const char* name = type == kEvent ? "Notes" : dir == kInput ? "In" : "Out";
        // Copies ASCII into the UTF-16 name; the memset above leaves the terminator in place.
        for (int i = 0; name[i] != 0; ++i) bus.name[i] = static_cast<char16>(name[i]);
        bus.flags = BusInfo::kDefaultActive;
        return kResultOk;
    }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override {
        note("P.activateBus " + std::to_string(type) + " " + std::to_string(dir) + " " + std::to_string(index) + " " +
             std::to_string(state));
        return kResultOk;
    }
    tresult setActive(TBool state) override {
        note("P.setActive " + std::to_string(state));
        return kResultOk;
    }
    tresult setState(IBStream* state) override {
        int32 got = 0;
        double value = 0;
        // The read count decides: anything short of the 8 bytes of a double keeps the old gain and
        // returns kResultFalse, and the count is journaled either way.
        state->read(&value, sizeof value, &got);
        note("P.setState " + std::to_string(got));
        if (got != sizeof value) return kResultFalse;
        gain = value;
        return kResultOk;
    }
    tresult getState(IBStream* state) override {
        note("P.getState");
        // Writes the raw gain double, which setState and the controller's setComponentState read
        // back.
        return state->write(&gain, sizeof gain, nullptr);
    }

    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override {
        // Journals both counts and the first arrangement on each side (0 when a side is empty)
        // before checking them, so refused proposals appear too.
        note("P.setBusArrangements " + std::to_string(numIns) + " " + std::to_string(numOuts) + " " +
             std::to_string(numIns > 0 ? inputs[0] : 0) + " " + std::to_string(numOuts > 0 ? outputs[0] : 0));
        // Accepts only one input and one output with the same arrangement, mono or stereo; mono in
        // with stereo out, for example, is refused and channels keeps its value.
        if (numIns != 1 || numOuts != 1 || inputs[0] != outputs[0]) return kResultFalse;
        if (inputs[0] != SpeakerArr::kMono && inputs[0] != SpeakerArr::kStereo) return kResultFalse;
        channels = inputs[0] == SpeakerArr::kMono ? 1 : 2;
        return kResultOk;
    }
    tresult getBusArrangement(BusDirection, int32 index, SpeakerArrangement& arr) override {
        if (index != 0) return kInvalidArgument;
        arr = channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
        return kResultOk;
    }
    // Only 32-bit float processing is accepted.
    tresult canProcessSampleSize(int32 size) override { return size == kSample32 ? kResultTrue : kResultFalse; }
    uint32 getLatencySamples() override { return 3; }
    tresult setupProcessing(ProcessSetup& setup) override {
        // The sample rate is journaled cut to an integer.
        note("P.setupProcessing " + std::to_string(static_cast<int>(setup.sampleRate)) + " " +
             std::to_string(setup.maxSamplesPerBlock) + " " + std::to_string(setup.symbolicSampleSize));
        return kResultOk;
    }
    tresult setProcessing(TBool state) override {
        note("P.setProcessing " + std::to_string(state));
        // Answers kNotImplemented after journaling, so the journal shows the call whatever the
        // host then does with that answer.
        return kNotImplemented;
    }
    // Builds one journal line per call from the block size, the bus counts, the first input's
    // channel count, each parameter point as p<id>@<offset>=<value>, each note-on as
    // note<pitch>@<offset>, and the project time when a context is given; only after that does it
    // touch audio.
    tresult process(ProcessData& data) override {
        std::string line = "P.process n=" + std::to_string(data.numSamples) + " buses=" +
                           std::to_string(data.numInputs) + "/" + std::to_string(data.numOutputs);
        if (data.numInputs > 0) line += " ch=" + std::to_string(data.inputs[0].numChannels);
        if (IParameterChanges* changes = data.inputParameterChanges) {
            for (int32 q = 0; q < changes->getParameterCount(); ++q) {
                IParamValueQueue* queue = changes->getParameterData(q);
                for (int32 i = 0; i < queue->getPointCount(); ++i) {
                    int32 offset = 0;
                    ParamValue value = 0;
                    queue->getPoint(i, offset, value);
                    // Keeps the first four characters of std::to_string's six-decimal form;
                    // 0.250000 becomes 0.25.
                    line += " p" + std::to_string(queue->getParameterId()) + "@" + std::to_string(offset) + "=" +
                            std::to_string(value).substr(0, 4);
                }
            }
        }
        if (IEventList* events = data.inputEvents) {
            for (int32 i = 0; i < events->getEventCount(); ++i) {
                Event e{};
                events->getEvent(i, e);
                if (e.type == Event::kNoteOnEvent) {
                    // Only note-on events are journaled; events of other types are read and
                    // skipped.
                    line += " note" + std::to_string(e.noteOn.pitch) + "@" + std::to_string(e.sampleOffset);
                }
            }
        }
        if (data.processContext != nullptr) line += " t=" + std::to_string(data.processContext->projectTimeSamples);
        note(line);
        // An empty block or a missing bus is journaled but not processed, so no buffer is read or
        // written for it.
        if (data.numSamples == 0 || data.numInputs == 0 || data.numOutputs == 0) return kResultOk;
        // The output's channel count also indexes the input, since setBusArrangements only accepts
        // equal arrangements.
        for (int32 c = 0; c < data.outputs[0].numChannels; ++c) {
            const float* in = data.inputs[0].channelBuffers32[c];
            float* out = data.outputs[0].channelBuffers32[c];
            // Scales by gain, 0.5 by default, so 0.8 in gives 0.4 out.
            for (int32 i = 0; i < data.numSamples; ++i) out[i] = static_cast<float>(in[i] * gain);
        }
        if (IParameterChanges* out = data.outputParameterChanges) {
            int32 index = 0;
            const ParamID id = 100;
            // Adds parameter 100 with one point at offset 0 whose value is numSamples / 1000; 256
            // samples give 0.256.
            if (IParamValueQueue* q = out->addParameterData(id, index)) q->addPoint(0, data.numSamples / 1000.0, index);
        }
        return kResultOk;
    }
    uint32 getTailSamples() override { return 0; }

    tresult connect(IConnectionPoint* other) override {
        // Journals whether the peer is the controller itself or a proxy; the peer is not kept.
        note("P.connect " + peerKind<IEditController>(other));
        return kResultOk;
    }
    tresult disconnect(IConnectionPoint*) override {
        note("P.disconnect");
        return kResultOk;
    }
    tresult notify(IMessage*) override { return kResultOk; }

private:
    uint32 refs = 1;
    int32 channels = 2;
    // Starting gain until setState reads a whole double.
    double gain = 0.5;
};

class Controller final : public IEditController, public IConnectionPoint {
public:
    tresult queryInterface(const TUID iid, void** obj) override {
        return answer(this, iid, obj,
                      {{FUnknown::iid, static_cast<IEditController*>(this)},
                       {IPluginBase::iid, static_cast<IEditController*>(this)},
                       {IEditController::iid, static_cast<IEditController*>(this)},
                       {IConnectionPoint::iid, static_cast<IConnectionPoint*>(this)}});
    }
    uint32 addRef() override { return ++refs; }
    uint32 release() override {
        if (--refs == 0) {
            note("C.destroyed");
            delete this;
            return 0;
        }
        return refs;
    }
    tresult initialize(FUnknown* context) override {
        note("C.initialize " + hostName(context));
        return kResultOk;
    }
    tresult terminate() override {
        note("C.terminate");
        // Drops the handler reference that setComponentHandler took.
        if (handler != nullptr) handler->release();
        handler = nullptr;
        return kResultOk;
    }
    tresult setComponentState(IBStream* state) override {
        int32 got = 0;
        // Reads the processor's saved double into gain; fewer than 8 bytes read gives
        // kResultFalse.
        state->read(&gain, sizeof gain, &got);
        note("C.setComponentState " + std::to_string(got));
        return got == sizeof gain ? kResultOk : kResultFalse;
    }
    tresult setState(IBStream*) override { return kResultOk; }
    tresult getState(IBStream*) override { return kResultOk; }
    int32 getParameterCount() override { return 1; }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override {
        if (index != 0) return kInvalidArgument;
        std::memset(&info, 0, sizeof info);
        // One automatable parameter, id 7, titled Gain; its normalized value is the controller's
        // gain.
        info.id = 7;
        const char* title = "Gain";
        for (int i = 0; title[i] != 0; ++i) info.title[i] = static_cast<char16>(title[i]);
        info.defaultNormalizedValue = 0.5;
        info.flags = ParameterInfo::kCanAutomate;
        return kResultOk;
    }
    tresult getParamStringByValue(ParamID, ParamValue value, String128 string) override {
        const std::string text = std::to_string(value).substr(0, 4);
        // Runs up to i == size to write the terminating zero; 0.5 becomes "0.50" and a terminator.
        for (size_t i = 0; i <= text.size(); ++i) string[i] = i < text.size() ? static_cast<char16>(text[i]) : 0;
        return kResultOk;
    }
    tresult getParamValueByString(ParamID, TChar*, ParamValue&) override { return kResultFalse; }
    // Identity mappings: plain and normalized values are the same.
    ParamValue normalizedParamToPlain(ParamID, ParamValue v) override { return v; }
    ParamValue plainParamToNormalized(ParamID, ParamValue v) override { return v; }
    ParamValue getParamNormalized(ParamID) override { return gain; }
    tresult setParamNormalized(ParamID, ParamValue v) override {
        gain = v;
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler* h) override {
        note("C.setComponentHandler");
        // The new handler gets its reference before the old one is released, so passing the same
        // handler again keeps it alive.
        if (h != nullptr) h->addRef();
        if (handler != nullptr) handler->release();
        handler = h;
        return kResultOk;
    }
    IPlugView* createView(FIDString) override { return nullptr; }
    tresult connect(IConnectionPoint* other) override {
        note("C.connect " + peerKind<IComponent>(other));
        return kResultOk;
    }
    tresult disconnect(IConnectionPoint*) override {
        note("C.disconnect");
        return kResultOk;
    }
    tresult notify(IMessage*) override { return kResultOk; }

private:
    uint32 refs = 1;
    double gain = 0.0;
    IComponentHandler* handler = nullptr;
};

class Factory : public IPluginFactory2 {
public:
    tresult queryInterface(const TUID iid, void** obj) override {
        return answer(this, iid, obj,
                      {{FUnknown::iid, this}, {IPluginFactory::iid, this}, {IPluginFactory2::iid, this}});
    }
    // Fixed counts: the factory is a static object that lasts as long as the module and is never
    // deleted through release.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult getFactoryInfo(PFactoryInfo* info) override {
        std::memset(info, 0, sizeof *info);
        // Only the vendor is set and the flags stay zero, so this factory does not report Unicode.
        std::strcpy(info->vendor, "Recorder Co");
        return kResultOk;
    }
    int32 countClasses() override { return 2; }
    tresult getClassInfo(int32 index, PClassInfo* info) override {
        // Builds the full record and copies its leading PClassInfo part, which matches because
        // PClassInfo2 begins with the same fields.
        PClassInfo2 full{};
        if (getClassInfo2(index, &full) != kResultOk) return kInvalidArgument;
        std::memcpy(info, &full, sizeof *info);
        return kResultOk;
    }
    tresult getClassInfo2(int32 index, PClassInfo2* info) override {
        // Index 0 is the processor and 1 the controller; any other index is refused.
        if (index < 0 || index > 1) return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->cid, (index == 0 ? kProcessorCid : kControllerCid).bytes, 16);
        info->cardinality = PClassInfo::kManyInstances;
        std::strcpy(info->category, index == 0 ? kVstAudioEffectClass : kVstComponentControllerClass);
        std::strcpy(info->name, index == 0 ? "Recorder" : "Recorder Controller");
        return kResultOk;
    }
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override {
        FUnknown* made = nullptr;
        // An unknown cid leaves made null and gives kInvalidArgument with *obj cleared.
        if (iidEqual(cid, kProcessorCid)) made = static_cast<IComponent*>(new Processor);
        if (iidEqual(cid, kControllerCid)) made = static_cast<IEditController*>(new Controller);
        *obj = nullptr;
        if (made == nullptr) return kInvalidArgument;
        // The caller's reference comes from queryInterface and the creation reference is dropped
        // after it, so the caller ends up as the only owner; when the iid is not offered, that
        // release destroys the object at once and journals it.
        const tresult r = made->queryInterface(iid, obj);
        made->release();
        return r;
    }
};

// One static factory is returned by every GetPluginFactory call.
Factory factory;

}  // namespace

EXPORT bool ModuleEntry(void*) {
    // Entry and exit are journaled, so tests see them in order with the plug-in's calls.
    note("ModuleEntry");
    return true;
}
EXPORT bool ModuleExit() {
    note("ModuleExit");
    return true;
}
EXPORT IPluginFactory* GetPluginFactory() { return &factory; }
// Hands the journal to the test and starts a new one.
EXPORT const char* recorderTakeJournal() {
    // The journal is copied into a static string, so the returned pointer stays valid after the
    // journal is cleared, until the next call overwrites it.
    static std::string taken;
    taken = journal;
    journal.clear();
    return taken.c_str();
}
