/*
 * Loads built bundles through the host library and gives the suite shared ways to drive them.
 * createSession loads the module and creates the plug-in; openSession adds bus arrangement, set-up
 * and start, and setUpSession adds set-up only. A failed load or create, or any failed openSession
 * step, is recorded as a non-fatal test failure and leaves a session whose bool is false.
 * Component state is read by savedState and written by stateStream as a 4-byte version followed by
 * 8-byte doubles. processRaw turns a hand-filled RawBlock into one process call and copies the
 * silence flags and output changes back into it.
 */
#include "tests/support/bundle_session.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "host/event_list.h"
#include "host/memory_stream.h"
#include "host/parameter_changes.h"

namespace zantrel::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

std::string builtBundlePath(std::string_view bundle) {
    return std::string(ZANTREL_VST3_DIR) + "/" + std::string(bundle) + ".vst3";
}

// For bundle "X" this gives ZANTREL_VST3_DIR/X.vst3/Contents/x86_64-linux/X.so.
std::string builtLibraryPath(std::string_view bundle) {
    return builtBundlePath(bundle) + "/Contents/x86_64-linux/" + std::string(bundle) + ".so";
}

// Big-endian per word: a first word of 0x01020304 fills bytes 0 to 3 with 01, 02, 03, 04.
std::array<uint8_t, 16> classIdBytes(const uint32_t (&words)[4]) {
    std::array<uint8_t, 16> bytes{};
    for (size_t w = 0; w < 4; ++w) {
        for (size_t b = 0; b < 4; ++b) bytes[w * 4 + b] = static_cast<uint8_t>(words[w] >> (24 - 8 * b));
    }
    return bytes;
}
// Only the component gets the bytes; the controller keeps its values until setControllerState is
// called too.
tresult BundleSession::setProcessorState(const Bytes& bytes) const {
    auto stream = host::make<host::MemoryStream>(bytes);
    return plugin->component()->setState(stream.get());
}

tresult BundleSession::setControllerState(const Bytes& bytes) const {
    auto stream = host::make<host::MemoryStream>(bytes);
    return plugin->controller()->setComponentState(stream.get());
}

double BundleSession::controllerValue(ParamID id) const { return plugin->controller()->getParamNormalized(id); }

std::vector<double> BundleSession::controllerValues() const {
    std::vector<double> values;
    for (const host::ParameterDescription& p : plugin->parameters()) values.push_back(controllerValue(p.id));
    return values;
}

BundleSession createSession(std::string_view bundle) {
    BundleSession s;
    std::string error;
    s.module = host::Module::load(builtBundlePath(bundle), error);
    // On a failed load the plugin stays null, so the session tests false and callers can bail out.
    if (!s.module) {
        ADD_FAILURE_AT(__FILE__, __LINE__) << bundle << ": " << error;
        return s;
    }
    s.plugin = host::PluginInstance::create(*s.module, error);
    if (!s.plugin) ADD_FAILURE_AT(__FILE__, __LINE__) << bundle << ": " << error;
    return s;
}

BundleSession openSession(std::string_view bundle, double sampleRate, int32_t channels, int32_t maxBlock) {
    BundleSession s = createSession(bundle);
    if (!s) return s;
    // All three steps run even when an earlier one fails, so the failure message reports each
    // result.
    const bool arranged = s->setMainChannels(channels);
    const tresult setup = s->setupProcessing(sampleRate, maxBlock);
    const bool started = s->start();
    if (!arranged || setup != kResultOk || !started) {
        ADD_FAILURE_AT(__FILE__, __LINE__) << bundle << ": arranged " << arranged << ", set-up " << setup
                                           << ", started " << started;
        // The module stays loaded, but dropping the plugin makes the session test false.
        s.plugin.reset();
    }
    return s;
}

BundleSession setUpSession(std::string_view bundle, int32_t maxBlock) {
    BundleSession s = createSession(bundle);
    if (!s) return s;
    // A refused set-up is only an EXPECT failure; the session is still returned with its plugin.
    EXPECT_EQ(s->setupProcessing(48000.0, maxBlock), kResultOk) << bundle;
    return s;
}

std::optional<SavedState> savedState(host::PluginInstance& plugin) {
    const auto bytes = plugin.saveState();
    // Fewer than 4 bytes cannot hold the version, so no state is returned.
    if (!bytes || bytes->size() < 4) return std::nullopt;
    SavedState state;
    state.bytes = bytes->size();
    // Little-endian on the wire, as on the machines this runs on.
    std::memcpy(&state.version, bytes->data(), 4);
    // Values are read in whole 8-byte steps; with 21 bytes that is the version, two doubles and
    // one byte left over, while bytes still reports 21.
    for (size_t pos = 4; pos + 8 <= bytes->size(); pos += 8) {
        double v = 0.0;
        std::memcpy(&v, bytes->data() + pos, 8);
        state.values.push_back(v);
    }
    return state;
}

// Writes little-endian byte by byte whatever the machine: version 2 with three values gives 28
// bytes, the first four 02 00 00 00.
Bytes stateStream(uint32_t version, const std::vector<double>& values) {
    Bytes bytes(4 + 8 * values.size());
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(version >> (8 * i));
    for (size_t i = 0; i < values.size(); ++i) {
        uint64_t bits = 0;
        std::memcpy(&bits, &values[i], 8);
        for (size_t b = 0; b < 8; ++b) bytes[4 + 8 * i + b] = static_cast<uint8_t>(bits >> (8 * b));
    }
    return bytes;
}

RawBlock rawBlock(std::vector<float*> in, std::vector<float*> out, int32_t numSamples) {
    RawBlock block;
    block.in = std::move(in);
    block.out = std::move(out);
    block.numSamples = numSamples;
    return block;
}

tresult processRaw(host::PluginInstance& plugin, RawBlock& block) { return processRaw(plugin.processor(), block); }

tresult processRaw(IAudioProcessor* processor, RawBlock& block) {
    AudioBusBuffers in;
    in.numChannels = static_cast<int32>(block.in.size());
    // With inArray false the bus reports its channel count but no pointer array.
    in.channelBuffers32 = block.inArray ? block.in.data() : nullptr;
    AudioBusBuffers out;
    out.numChannels = static_cast<int32>(block.out.size());
    out.channelBuffers32 = block.outArray ? block.out.data() : nullptr;
    // The flags go in as the block holds them and are read back after process, showing what the
    // processor left on the output bus.
    out.silenceFlags = block.silenceFlags;

    auto inputChanges = host::make<host::ParameterChanges>();
    inputChanges->add(block.changes);
    auto outputChanges = host::make<host::ParameterChanges>();
    auto events = host::make<host::EventList>();
    for (const host::NoteOn& n : block.notes) events->addNoteOn(n.offset, n.pitch, n.velocity, n.channel, n.busIndex);

    ProcessData data;
    data.symbolicSampleSize = block.sampleSize;
    data.numSamples = block.numSamples;
    // Always one input and one output bus; ProcessData points at the local buffers, which end when
    // this function returns.
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = inputChanges.get();
    data.outputParameterChanges = outputChanges.get();
    data.inputEvents = events.get();
    data.processContext = block.context;
    const tresult result = processor->process(data);
    block.silenceFlags = out.silenceFlags;
    // The output changes are copied out so the test can inspect them after the host objects go.
    block.outputChanges = outputChanges->points();
    return result;
}

Channels render(host::PluginInstance& plugin, const Channels& in, int32_t blockSize,
                const std::vector<host::ParamPoint>& changes) {
    Channels out;
    // A refused render returns empty channels rather than partial output.
    if (plugin.processAll(in, out, blockSize, changes) != kResultOk) return {};
    return out;
}

long firstDifference(const Channels& a, const Channels& b) {
    // A differing channel count or length reports index 0, not -1.
    if (a.size() != b.size()) return 0;
    for (size_t c = 0; c < a.size(); ++c) {
        if (a[c].size() != b[c].size()) return 0;
        if (std::memcmp(a[c].data(), b[c].data(), a[c].size() * sizeof(float)) == 0) continue;
        for (size_t i = 0; i < a[c].size(); ++i) {
            // Bitwise comparison: 0.0 and -0.0 differ, and NaNs with the same bits match; the
            // index is within the first channel that differs.
            if (std::memcmp(&a[c][i], &b[c][i], sizeof(float)) != 0) return static_cast<long>(i);
        }
    }
    return -1;
}

// Any NaN or infinity gives false; empty input gives true.
bool allFinite(const Channels& x) {
    for (const auto& ch : x) {
        for (float v : ch) {
            if (!std::isfinite(v)) return false;
        }
    }
    return true;
}

}  // namespace zantrel::test
