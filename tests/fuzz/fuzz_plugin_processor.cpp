// Fuzzes every plug-in's processor with whatever a host could send: set-ups
// at any rate, bus offers, activation calls in any order, blocks of any size
// and shape with any samples, parameter queues and notes, and states. Every
// block that is processed gives finite output within -8..8 and meters only
// as normalised values; every saved state has the shared layout.

#include <cmath>
#include <cstdint>
#include <vector>

#include "host/event_list.h"
#include "host/parameter_changes.h"
#include "tests/fuzz/fuzz_bundles.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace zantrel;
using namespace zantrel::fuzz;

namespace {

constexpr int kMaxOps = 48;
// Every channel vector is allocated at this size, so any block length from 0 to 1024 fits.
constexpr int32 kMaxFrames = 1024;
// runBlock subtracts each block's frames; for example, sixteen 1024-frame blocks use it up and end
// the run.
constexpr int32 kFrameBudget = 16384;  // per input, so every run stays short

enum Op { setUp, arrange, activate, processing, block, loadStateOp, saveStateOp, toggleBus, noBuses, restart, kOps };

// The next byte modulo 4 picks a shape: a half-amplitude sine, raw floats from the input (NaN,
// infinities and denormals included), one repeated value, or silence. Only the first frames
// samples are written; the rest keep the zeros they were constructed with.
void fillInput(FuzzInput& in, std::vector<float>& channel, int32 frames) {
    switch (in.byte() % 4) {
        case 0:
            for (int32 i = 0; i < frames; ++i) channel[static_cast<size_t>(i)] = 0.5f * std::sin(0.05f * i);
            break;
        case 1:
            for (int32 i = 0; i < frames; ++i) channel[static_cast<size_t>(i)] = in.take<float>();
            break;
        case 2: {
            const float v = in.take<float>();
            for (int32 i = 0; i < frames; ++i) channel[static_cast<size_t>(i)] = v;
            break;
        }
        default: std::fill(channel.begin(), channel.begin() + frames, 0.0f); break;
    }
}

void runBlock(FuzzInput& in, const char* name, IAudioProcessor* processor, int32& frameBudget) {
    // below(1025) gives 0..1024, so empty blocks are sent too.
    const int32 frames = static_cast<int32>(in.below(kMaxFrames + 1));
    const int32 inChannels = in.byte() % 4;
    const int32 outChannels = in.byte() % 4;
    // Bits 0-3 null the matching input channel pointers and bits 4-7 the output ones. For example,
    // 0x12 nulls input channel 1 and output channel 0.
    const uint8_t nullMask = in.byte();
    // Bit 1 nulls the input pointer array and bit 2 the output one. Bit 4 declares 64-bit samples
    // while only 32-bit pointers are set. Bits 8, 16 and 32 drop the input parameter changes, the
    // output changes and the events.
    const uint8_t flags = in.byte();
    std::vector<std::vector<float>> inputs(static_cast<size_t>(inChannels), std::vector<float>(kMaxFrames));
    std::vector<std::vector<float>> outputs(static_cast<size_t>(outChannels), std::vector<float>(kMaxFrames));
    for (auto& c : inputs) fillInput(in, c, frames);
    std::vector<float*> ins;
    std::vector<float*> outs;
    for (int32 c = 0; c < inChannels; ++c) ins.push_back((nullMask >> c) & 1 ? nullptr : inputs[c].data());
    for (int32 c = 0; c < outChannels; ++c) outs.push_back((nullMask >> (4 + c)) & 1 ? nullptr : outputs[c].data());

    auto changes = host::make<host::ParameterChanges>();
    const int queues = in.byte() % 8;
    for (int q = 0; q < queues; ++q) {
        const uint8_t pick = in.byte();
        // A set top bit reads a 32-bit ID; otherwise the low seven bits name IDs 0..127.
        const ParamID id = pick & 0x80 ? in.take<uint32_t>() : pick & 0x7F;
        const int points = in.byte() % 4 + 1;
        for (int p = 0; p < points; ++p) {
            int32 index = 0;
            const int32 offset = in.take<int32>();
            const double value = in.take<double>();
            // Each queue gets 1..4 points with any offset and any value. A point is dropped when
            // no queue is returned.
            if (IParamValueQueue* queue = changes->addParameterData(id, index)) queue->addPoint(offset, value, index);
        }
    }
    auto events = host::make<host::EventList>();
    const int notes = in.byte() % 4;
    for (int n = 0; n < notes; ++n) events->addNoteOn(in.take<int32>(), in.take<int16>(), in.take<float>(), 0, 0);
    // Collects what the processor sends back, such as meters; its points are checked after a
    // successful block.
    auto outputChanges = host::make<host::ParameterChanges>();

    AudioBusBuffers inBus;
    inBus.numChannels = inChannels;
    inBus.channelBuffers32 = flags & 1 ? nullptr : ins.data();
    AudioBusBuffers outBus;
    outBus.numChannels = outChannels;
    outBus.channelBuffers32 = flags & 2 ? nullptr : outs.data();
    ProcessData data;
    data.symbolicSampleSize = flags & 4 ? kSample64 : kSample32;
    data.numSamples = frames;
    // Exactly one bus each way, although its channel count may be zero.
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = flags & 8 ? nullptr : changes.get();
    data.outputParameterChanges = flags & 16 ? nullptr : outputChanges.get();
    data.inputEvents = flags & 32 ? nullptr : events.get();
    // Charged before processing, so refused blocks still use up the budget.
    frameBudget -= frames;
    // Only a successful block's output is checked, and null channel pointers are skipped.
    if (processor->process(data) != kResultOk) return;
    for (float* out : outs) {
        if (out != nullptr) checkSamples(out, frames, name);
    }
    for (const host::ParamPoint& p : outputChanges->points()) {
        ZANTREL_FUZZ_CHECK(std::isfinite(p.value) && p.value >= 0.0 && p.value <= 1.0, "%s: meter %u sent %g", name,
                           p.id, p.value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    FuzzBundle& bundle = startBundle(in);
    const char* name = bundle.name.c_str();
    IComponent* component = bundle.processor.get();
    auto processor = host::queryAs<IAudioProcessor>(component);
    ZANTREL_FUZZ_CHECK(static_cast<bool>(processor), "%s: no audio processor", name);

    int32 frameBudget = kFrameBudget;
    for (int op = 0; op < kMaxOps && !in.empty() && frameBudget > 0; ++op) {
        switch (in.byte() % kOps) {
            case setUp: {
                // Brace initialisation evaluates left to right, so the reads fill process mode,
                // sample size, block size and rate in that order. The sample size 0..2 includes 2,
                // which is neither 32-bit nor 64-bit.
                ProcessSetup setup{in.take<int32>(), in.byte() % 3, in.take<int32>(), in.take<double>()};
                processor->setupProcessing(setup);
                // Latency and tail are queried after each set-up only to exercise the calls; their
                // results are not used.
                processor->getLatencySamples();
                processor->getTailSamples();
                break;
            }
            case arrange: {
                SpeakerArrangement ins[2] = {in.take<uint64_t>(), in.take<uint64_t>()};
                SpeakerArrangement outs[2] = {in.take<uint64_t>(), in.take<uint64_t>()};
                // Each count is 0..2 over arrays of two, so a zero count still comes with a valid
                // pointer.
                processor->setBusArrangements(ins, in.byte() % 3, outs, in.byte() % 3);
                break;
            }
            case activate: component->setActive(in.byte() & 1); break;
            case processing: processor->setProcessing(in.byte() & 1); break;
            case block: runBlock(in, name, processor.get(), frameBudget); break;
            case loadStateOp: loadState(component, in.bytes(160)); break;
            case saveStateOp: {
                Bytes bytes;
                if (saveState(component, bytes)) checkStateLayout(bytes, name);
                break;
            }
            case toggleBus:
                // The bus index is any int8 value from -128 to 127, negatives included.
                component->activateBus(in.byte() % 3, in.byte() % 3, static_cast<int8_t>(in.byte()), in.byte() & 1);
                break;
            case noBuses: {
                // Default-constructed, so the bus arrays stay null while the bus counts claim up
                // to two buses each way.
                ProcessData empty;
                empty.numSamples = static_cast<int32>(in.below(64));
                empty.numInputs = in.byte() % 3;
                empty.numOutputs = in.byte() % 3;
                processor->process(empty);
                break;
            }
            case restart:
                // Unlike in the controller fuzzer, a restart may happen any number of times per
                // run.
                component->terminate();
                component->initialize(bundle.module->hostContext());
                break;
        }
    }
    return 0;
}
