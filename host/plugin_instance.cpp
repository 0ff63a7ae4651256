/*
 * Drives one plug-in instance from creation to teardown. create picks a class from the factory,
 * makes and initialises the component, finds or creates and initialises the controller, copies the
 * component's state into it and links the two through proxies. setupProcessing records rate and
 * block size; start activates the buses and the component and places the playhead. processBlock
 * fills the bus tables, parameter changes and events, calls process and moves the playhead on, and
 * processAll cuts whole channels into blocks. The destructor stops, disconnects and terminates in
 * that order.
 */
#include "host/plugin_instance.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "host/connection_proxy.h"
#include "host/factory_listing.h"
#include "host/memory_stream.h"
#include "host/text.h"

namespace zantrel::host {

using namespace Steinberg::Vst;

std::unique_ptr<PluginInstance> PluginInstance::create(Module& module, std::string& error,
                                                       const std::string& classId) {
    error.clear();
    IPluginFactory* factory = module.factory();
    // An empty classId takes the first class of category kVstAudioEffectClass; otherwise the hex
    // cid must match exactly.
    const FactoryListing listing = listFactory(factory);
    const ClassEntry* chosen = nullptr;
    for (const ClassEntry& c : listing.classes) {
        if (classId.empty() ? c.category == kVstAudioEffectClass : c.cidHex == classId) {
            chosen = &c;
            break;
        }
    }
    if (chosen == nullptr) {
        error = classId.empty() ? "factory offers no class of category \"Audio Module Class\""
                                   : "factory offers no class " + classId;
        return nullptr;
    }

    // Any later failure returns null and so destroys p. Its destructor terminates only the halves
    // whose initialised flag has been set.
    std::unique_ptr<PluginInstance> p(new PluginInstance);
    p->host_ = Ref<HostApplication>::share(module.hostContext());
    p->handler_ = make<ComponentHandler>();
    p->inputParams_ = make<ParameterChanges>();
    p->outputParams_ = make<ParameterChanges>();
    p->inputEvents_ = make<EventList>();

    void* obj = nullptr;
    if (factory->createInstance(chosen->cid, IComponent::iid.bytes, &obj) != kResultOk || obj == nullptr) {
        error = "factory cannot create \"" + chosen->name + "\" as a component";
        return nullptr;
    }
    // adopt takes over the reference that createInstance returned.
    p->component_ = Ref<IComponent>::adopt(static_cast<IComponent*>(obj));
    if (p->component_->initialize(p->host_.get()) != kResultOk) {
        error = "component \"" + chosen->name + "\" refused initialize";
        return nullptr;
    }
    p->componentInitialized_ = true;
    p->processor_ = queryAs<IAudioProcessor>(p->component_.get());
    if (!p->processor_) {
        error = "component \"" + chosen->name + "\" is no audio processor";
        return nullptr;
    }

    // A single-object plug-in answers for the controller itself.
    p->controller_ = queryAs<IEditController>(p->component_.get());
    p->singleObject_ = static_cast<bool>(p->controller_);
    if (!p->singleObject_) {
        TUID controllerId{};
        // A component that names no controller class leaves controller_ null. The instance is
        // still returned, and the controller-based queries then give empty results.
        if (p->component_->getControllerClassId(controllerId) == kResultOk) {
            obj = nullptr;
            if (factory->createInstance(controllerId, IEditController::iid.bytes, &obj) != kResultOk ||
                obj == nullptr) {
                error = "factory cannot create the controller " + classIdHex(controllerId);
                return nullptr;
            }
            p->controller_ = Ref<IEditController>::adopt(static_cast<IEditController*>(obj));
            if (p->controller_->initialize(p->host_.get()) != kResultOk) {
                error = "controller of \"" + chosen->name + "\" refused initialize";
                return nullptr;
            }
            p->controllerInitialized_ = true;
        }
    }
    if (p->controller_) {
        p->controller_->setComponentHandler(p->handler_.get());
        auto stream = make<MemoryStream>();
        if (p->component_->getState(stream.get()) == kResultOk) {
            // getState leaves the stream's position at its end, so without rewinding the
            // controller would read zero bytes. A failing getState skips the copy.
            stream->seek(0, IBStream::kIBSeekSet, nullptr);
            p->controller_->setComponentState(stream.get());
        }
        // Only two-object plug-ins are connected; a single object is its own controller.
        if (!p->singleObject_ && !p->connect(error)) return nullptr;
    }
    return p;
}

// As hosts do, each half talks to a proxy that passes messages on, never to
// the other half itself.
bool PluginInstance::connect(std::string& error) {
    Ref<IConnectionPoint> componentPoint = queryAs<IConnectionPoint>(component_.get());
    Ref<IConnectionPoint> controllerPoint = queryAs<IConnectionPoint>(controller_.get());
    // Halves without IConnectionPoint are left unconnected, which is not an error.
    if (!componentPoint || !controllerPoint) return true;
    componentProxy_ = make<ConnectionProxy>(componentPoint.get());
    controllerProxy_ = make<ConnectionProxy>(controllerPoint.get());
    // The && runs the second connect only if the first succeeded; disconnect then closes whichever
    // proxies exist.
    connected_ = componentProxy_->connect(controllerPoint.get()) == kResultOk &&
                 controllerProxy_->connect(componentPoint.get()) == kResultOk;
    if (!connected_) {
        disconnect();
        error = "processor and controller refused to connect";
        return false;
    }
    return true;
}

void PluginInstance::disconnect() {
    for (Ref<ConnectionProxy>* proxy : {&componentProxy_, &controllerProxy_}) {
        if (*proxy) (*proxy)->close();
        proxy->reset();
    }
    connected_ = false;
}

PluginInstance::~PluginInstance() {
    // The order is processing off first, then messaging cut, then controller terminated before
    // component, then the references dropped.
    stop();
    disconnect();
    if (controllerInitialized_) controller_->terminate();
    if (componentInitialized_) component_->terminate();
    controller_.reset();
    processor_.reset();
    component_.reset();
}

std::vector<BusDescription> PluginInstance::buses(int32 mediaType, int32 direction) const {
    std::vector<BusDescription> out;
    const int32 count = component_->getBusCount(mediaType, direction);
    for (int32 i = 0; i < count; ++i) {
        BusInfo info{};
        if (component_->getBusInfo(mediaType, direction, i, info) != kResultOk) continue;
        out.push_back({info.mediaType, info.direction, info.channelCount, fromUtf16(info.name, 128), info.busType,
                       info.flags});
    }
    return out;
}

int32 PluginInstance::busChannels(int32 direction, int32 index) const {
    SpeakerArrangement arr = 0;
    // The arrangement is a speaker bitmask, so a stereo arrangement with two bits set gives 2.
    // BusInfo's count is the fallback, and 0 is returned when both calls fail.
    if (processor_->getBusArrangement(direction, index, arr) == kResultOk) return std::popcount(arr);
    BusInfo info{};
    if (component_->getBusInfo(kAudio, direction, index, info) == kResultOk) return info.channelCount;
    return 0;
}

bool PluginInstance::setMainChannels(int32 channels) {
    // Any count other than 1 asks for stereo. For 6 channels, stereo is requested, and the final
    // test compares 2 with 6 and returns false.
    const SpeakerArrangement wanted = channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
    auto arrangements = [&](int32 direction) {
        std::vector<SpeakerArrangement> arr(
            static_cast<size_t>(std::max(0, component_->getBusCount(kAudio, direction))));
        for (size_t i = 0; i < arr.size(); ++i) {
            // Only the main bus at index 0 gets the wanted layout; other buses keep their current
            // arrangement, or kEmpty if it cannot be read.
            if (i == 0) {
                arr[i] = wanted;
            } else if (processor_->getBusArrangement(direction, static_cast<int32>(i), arr[i]) != kResultOk) {
                arr[i] = SpeakerArr::kEmpty;
            }
        }
        return arr;
    };
    // Cleared first so the bus tables are rebuilt before the next block, whatever the outcome.
    busesPrepared_ = false;
    std::vector<SpeakerArrangement> ins = arrangements(kInput);
    std::vector<SpeakerArrangement> outs = arrangements(kOutput);
    // A plug-in without at least one audio input and one audio output bus fails here.
    if (ins.empty() || outs.empty()) return false;
    if (processor_->setBusArrangements(ins.data(), static_cast<int32>(ins.size()), outs.data(),
                                       static_cast<int32>(outs.size())) != kResultOk) {
        return false;
    }
    // The plug-in may accept the call yet keep another layout, so success is judged by what it
    // reports afterwards.
    return busChannels(kInput, 0) == channels && busChannels(kOutput, 0) == channels;
}

tresult PluginInstance::setupProcessing(double sampleRate, int32 maxBlock, int32 sampleSize) {
    // The fields are set in ProcessSetup's order: mode kRealtime, sample size, block size, rate.
    setup_ = ProcessSetup{kRealtime, sampleSize, maxBlock, sampleRate};
    // Every spare channel of every bus shares these two buffers. maxBlock is enough, because
    // processBlock refuses longer blocks.
    silence_.assign(static_cast<size_t>(std::max(0, maxBlock)), 0.0f);
    scratch_.assign(static_cast<size_t>(std::max(0, maxBlock)), 0.0f);
    busesPrepared_ = false;
    // The plug-in gets a copy, so setup_ keeps exactly the values set here.
    ProcessSetup copy = setup_;
    return processor_->setupProcessing(copy);
}

bool PluginInstance::start() {
    // A second start while running does nothing.
    if (running_) return true;
    for (int32 media : {kAudio, kEvent}) {
        for (int32 dir : {kInput, kOutput}) {
            const int32 count = component_->getBusCount(media, dir);
            // Every bus of both media and both directions is activated, and the answers are not
            // checked.
            for (int32 i = 0; i < count; ++i) component_->activateBus(media, dir, i, 1);
        }
    }
    // On failure running_ stays false, though the buses remain activated.
    if (component_->setActive(1) != kResultOk) return false;
    processor_->setProcessing(1);
    prepareBuses();
    placePlayhead(transport_.position);
    // Continuous time restarts at 0 on each start, while the project time comes from the
    // transport.
    context_.continousTimeSamples = 0;
    running_ = true;
    return true;
}

void PluginInstance::setTransport(const Transport& transport) {
    transport_ = transport;
    placePlayhead(transport.position);
}

void PluginInstance::placePlayhead(int64 position) {
    const int64 continuous = context_.continousTimeSamples;  // runs on whatever the playhead does
    // Everything else is zeroed and rebuilt from setup_ and transport_ each time the playhead is
    // placed.
    std::memset(&context_, 0, sizeof context_);
    context_.continousTimeSamples = continuous;
    context_.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                     ProcessContext::kContTimeValid;
    context_.sampleRate = setup_.sampleRate;
    context_.tempo = 120.0;
    context_.timeSigNumerator = 4;
    context_.timeSigDenominator = 4;
    context_.projectTimeSamples = position;
    if (transport_.loops()) {
        // At 48000 Hz and tempo 120, a quarter note is 24000 samples, so loopStart 48000 gives
        // cycleStartMusic 2.0.
        const double samplesPerQuarter = setup_.sampleRate * 60.0 / context_.tempo;
        context_.state |= ProcessContext::kCycleActive | ProcessContext::kCycleValid;
        context_.cycleStartMusic = static_cast<double>(transport_.loopStart) / samplesPerQuarter;
        context_.cycleEndMusic = static_cast<double>(transport_.loopEnd) / samplesPerQuarter;
    }
}

int64 PluginInstance::framesBeforeLoopEnd() const {
    const int64 now = context_.projectTimeSamples;
    // With no loop, or a playhead at or past the loop end, the maximum means there is no cap on
    // block length.
    if (!transport_.loops() || now >= transport_.loopEnd) return std::numeric_limits<int64>::max();
    return transport_.loopEnd - now;
}

void PluginInstance::stop() {
    if (!running_) return;
    processor_->setProcessing(0);
    component_->setActive(0);
    running_ = false;
}

void PluginInstance::prepareBuses() {
    auto prepare = [&](BusTable& table, int32 direction) {
        // Each bus gets one pointer per channel reported by busChannels, all aimed at the spare
        // buffer. fill later points the main bus's list at the caller's channels.
        const int32 count = std::max(0, component_->getBusCount(kAudio, direction));
        table.buffers.assign(static_cast<size_t>(count), AudioBusBuffers{});
        table.channels.assign(static_cast<size_t>(count), {});
        for (int32 b = 0; b < count; ++b) {
            // Extra buses read silence and write to scratch.
            float* spare = direction == kInput ? silence_.data() : scratch_.data();
            table.channels[static_cast<size_t>(b)].assign(static_cast<size_t>(busChannels(direction, b)), spare);
        }
    };
    prepare(inBuses_, kInput);
    prepare(outBuses_, kOutput);
    busesPrepared_ = true;
}

tresult PluginInstance::processBlock(const float* const* inputs, float* const* outputs, int32 numSamples,
                                     const std::vector<ParamPoint>& changes, const std::vector<NoteOn>& notes) {
    // A zero-sample block is allowed.
    if (numSamples < 0 || numSamples > setup_.maxSamplesPerBlock) return kInvalidArgument;
    if (!busesPrepared_) prepareBuses();

    auto fill = [](BusTable& table, auto mainChannels) {
        for (size_t b = 0; b < table.buffers.size(); ++b) {
            std::vector<float*>& ptrs = table.channels[b];
            AudioBusBuffers& buf = table.buffers[b];
            buf.silenceFlags = 0;
            // A null channel array gives the main bus no channels at all for this block.
            if (b == 0 && mainChannels == nullptr) {
                buf.numChannels = 0;
                buf.channelBuffers32 = nullptr;
                continue;
            }
            if (b == 0) {
                // The caller must supply at least as many channel pointers as the main bus has
                // channels. Input pointers lose const only because AudioBusBuffers has a single
                // non-const pointer type.
                for (size_t c = 0; c < ptrs.size(); ++c) ptrs[c] = const_cast<float*>(mainChannels[c]);
            }
            buf.numChannels = static_cast<int32>(ptrs.size());
            buf.channelBuffers32 = ptrs.data();
        }
    };
    fill(inBuses_, inputs);
    fill(outBuses_, outputs);

    // Changes and events are rebuilt every block, so they reach the plug-in only in the block they
    // are passed with.
    inputParams_->clear();
    inputParams_->add(changes);
    outputParams_->clear();
    inputEvents_->clear();
    for (const NoteOn& n : notes) inputEvents_->addNoteOn(n.offset, n.pitch, n.velocity, n.channel, n.busIndex);

    ProcessData data;
    data.processMode = setup_.processMode;
    data.symbolicSampleSize = setup_.symbolicSampleSize;
    data.numSamples = numSamples;
    data.numInputs = static_cast<int32>(inBuses_.buffers.size());
    data.numOutputs = static_cast<int32>(outBuses_.buffers.size());
    data.inputs = inBuses_.buffers.empty() ? nullptr : inBuses_.buffers.data();
    data.outputs = outBuses_.buffers.empty() ? nullptr : outBuses_.buffers.data();
    data.inputParameterChanges = inputParams_.get();
    // When outputReplaced_ is set, outputOverride_ stands in for the instance's own output list.
    data.outputParameterChanges = outputReplaced_ ? outputOverride_ : outputParams_.get();
    data.inputEvents = inputEvents_.get();
    data.processContext = transport_.context ? &context_ : nullptr;
    // The room is measured from the block's starting position, before process runs and before the
    // playhead moves.
    const int64 loopRoom = framesBeforeLoopEnd();
    const tresult result = processor_->process(data);
    // Wraps rather than overflows for a playhead placed at the very end of time.
    auto advance = [numSamples](int64 t) {
        return static_cast<int64>(static_cast<uint64>(t) + static_cast<uint64>(numSamples));
    };
    context_.projectTimeSamples = advance(context_.projectTimeSamples);
    context_.continousTimeSamples = advance(context_.continousTimeSamples);
    if (numSamples >= loopRoom) {
        // A block that reached the loop's end carries its overrun to the loop's start.
        context_.projectTimeSamples = transport_.loopStart + (numSamples - loopRoom);
    }

    // outputChanges_ holds only the points of this block.
    outputChanges_.clear();
    outputParams_->appendPoints(outputChanges_);
    return result;
}

tresult PluginInstance::processAll(const std::vector<std::vector<float>>& inputs,
                                   std::vector<std::vector<float>>& outputs, int32 blockSize,
                                   const std::vector<ParamPoint>& changes, const std::vector<NoteOn>& notes) {
    // blockSize must fit the setup, because each block goes through processBlock.
    if (blockSize <= 0 || blockSize > setup_.maxSamplesPerBlock) return kInvalidArgument;
    size_t frames = 0;
    // The length of the longest input channel sets the frame count.
    for (const auto& ch : inputs) frames = std::max(frames, ch.size());
    const int32 inChannels = busChannels(kInput, 0);
    const int32 outChannels = busChannels(kOutput, 0);
    // Short or missing input channels read as silence.
    std::vector<std::vector<float>> in(static_cast<size_t>(inChannels), std::vector<float>(frames, 0.0f));
    for (int32 c = 0; c < inChannels && !inputs.empty(); ++c) {
        // With fewer input channels than the bus has, the last one is repeated; a mono file into a
        // stereo bus feeds channel 0 to both sides.
        const auto& src = inputs[std::min(static_cast<size_t>(c), inputs.size() - 1)];
        std::copy(src.begin(), src.end(), in[static_cast<size_t>(c)].begin());
    }
    // Output takes the plug-in's main output channel count, which may differ from the input's.
    outputs.assign(static_cast<size_t>(outChannels), std::vector<float>(frames, 0.0f));
    allOutputChanges_.clear();

    std::vector<const float*> inPtrs(in.size());
    std::vector<float*> outPtrs(outputs.size());
    tresult result = kResultOk;
    bool first = true;
    // first makes the loop run once even when frames is 0, so a zero-length call still delivers
    // changes and notes.
    for (size_t pos = 0, n = 0; pos < frames || first; pos += n) {
        n = std::min<size_t>(static_cast<size_t>(blockSize), frames - pos);
        // Each block is cut short at the loop end, so the wrap in processBlock lands exactly on
        // loopStart.
        n = static_cast<size_t>(std::min<int64>(static_cast<int64>(n), framesBeforeLoopEnd()));
        for (size_t c = 0; c < in.size(); ++c) inPtrs[c] = in[c].data() + pos;
        for (size_t c = 0; c < outputs.size(); ++c) outPtrs[c] = outputs[c].data() + pos;
        static const std::vector<ParamPoint> noChanges;
        static const std::vector<NoteOn> noNotes;
        // Changes and notes go only with the first block, so their offsets count from the start of
        // the input.
        result = processBlock(inPtrs.data(), outPtrs.data(), static_cast<int32>(n), first ? changes : noChanges,
                              first ? notes : noNotes);
        allOutputChanges_.insert(allOutputChanges_.end(), outputChanges_.begin(), outputChanges_.end());
        first = false;
        // The loop stops at the first failing block, and the remaining output stays zero.
        if (result != kResultOk) break;
    }
    return result;
}

std::optional<std::vector<uint8_t>> PluginInstance::saveState() {
    auto stream = make<MemoryStream>();
    // A failing getState gives no bytes at all rather than a partial state.
    if (component_->getState(stream.get()) != kResultOk) return std::nullopt;
    return stream->bytes();
}

bool PluginInstance::restoreState(const std::vector<uint8_t>& bytes) {
    auto stream = make<MemoryStream>(bytes);
    if (component_->setState(stream.get()) != kResultOk) return false;
    if (!controller_) return true;
    // A fresh stream is used because the component's read moved the first stream's position.
    auto again = make<MemoryStream>(bytes);
    return controller_->setComponentState(again.get()) == kResultOk;
}

std::vector<ParameterDescription> PluginInstance::parameters() const {
    std::vector<ParameterDescription> out;
    // Without a controller, the list is empty.
    if (!controller_) return out;
    const int32 count = controller_->getParameterCount();
    for (int32 i = 0; i < count; ++i) {
        ParameterInfo info{};
        if (controller_->getParameterInfo(i, info) != kResultOk) continue;
        out.push_back({info.id, fromUtf16(info.title, 128), fromUtf16(info.shortTitle, 128), fromUtf16(info.units, 128),
                       info.stepCount, info.defaultNormalizedValue, info.unitId, info.flags});
    }
    return out;
}

std::optional<std::string> PluginInstance::valueToString(ParamID id, double normalized) const {
    if (!controller_) return std::nullopt;
    String128 text{};
    if (controller_->getParamStringByValue(id, normalized, text) != kResultOk) return std::nullopt;
    return fromUtf16(text, 128);
}

std::optional<double> PluginInstance::stringToValue(ParamID id, const std::string& text) const {
    if (!controller_) return std::nullopt;
    std::u16string wide = toUtf16(text);
    // The text is passed with a terminating zero added after the converted characters.
    std::vector<TChar> buffer(wide.begin(), wide.end());
    buffer.push_back(0);
    ParamValue value = 0.0;
    if (controller_->getParamValueByString(id, buffer.data(), value) != kResultOk) return std::nullopt;
    return value;
}

}  // namespace zantrel::host
