#pragma once
// Any of our built bundles as a host meets it, and the ways of driving one
// that the bundle tests share: load and set up through our host, run whole
// buffers or hand-made blocks, read the saved state.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/module.h"
#include "host/plugin_instance.h"

namespace zantrel::test {

using Channels = std::vector<std::vector<float>>;
using Bytes = std::vector<uint8_t>;

// The bundle folder in the build, and its shared library.
std::string builtBundlePath(std::string_view bundle);
std::string builtLibraryPath(std::string_view bundle);
// The 16 class-ID bytes: the words in order, each most significant byte first.
std::array<uint8_t, 16> classIdBytes(const uint32_t (&words)[4]);

// A loaded bundle with one processor/controller pair; the pair goes first.
struct BundleSession {
    std::unique_ptr<host::Module> module;
    std::unique_ptr<host::PluginInstance> plugin;

    host::PluginInstance* operator->() const { return plugin.get(); }
    explicit operator bool() const { return plugin != nullptr; }

    // The same bytes to one half only, as hosts do when restoring a project.
    Steinberg::tresult setProcessorState(const Bytes& bytes) const;
    Steinberg::tresult setControllerState(const Bytes& bytes) const;
    double controllerValue(Steinberg::Vst::ParamID id) const;
    // Every registered parameter's current value, in list order.
    std::vector<double> controllerValues() const;
};

// Created and connected, nothing set up.
BundleSession createSession(std::string_view bundle);
// Created, main buses at `channels`, set up for 32-bit samples and started.
BundleSession openSession(std::string_view bundle, double sampleRate, int32_t channels, int32_t maxBlock);
// Created with the buses it offers, set up for `maxBlock` frames at 48 kHz;
// processing is not started.
BundleSession setUpSession(std::string_view bundle, int32_t maxBlock = 256);

// A component state as the suite writes it: a version, then doubles.
struct SavedState {
    size_t bytes = 0;
    uint32_t version = 0;
    std::vector<double> values;
};
// The processor's saved state as the host receives it.
std::optional<SavedState> savedState(host::PluginInstance& plugin);
// A component state: the version, then the values as little-endian doubles.
Bytes stateStream(uint32_t version, const std::vector<double>& values);

// One block put together by hand for what PluginInstance keeps regular:
// missing channel pointers or arrays, unequal channel counts, 64-bit blocks,
// a process context of the test's own.
struct RawBlock {
    std::vector<float*> in;  // one pointer per channel, null allowed
    std::vector<float*> out;
    bool inArray = true;  // false: the bus has no channel-buffer array
    bool outArray = true;
    int32_t numSamples = 0;
    int32_t sampleSize = 0;  // kSample32
    std::vector<host::ParamPoint> changes;
    std::vector<host::NoteOn> notes;
    Steinberg::Vst::ProcessContext* context = nullptr;
    uint64_t silenceFlags = 0xDEAD;  // what the processor left on the output bus
    std::vector<host::ParamPoint> outputChanges;
};
RawBlock rawBlock(std::vector<float*> in, std::vector<float*> out, int32_t numSamples);
Steinberg::tresult processRaw(host::PluginInstance& plugin, RawBlock& block);
// The same to a processor no PluginInstance holds (one set up by hand).
Steinberg::tresult processRaw(Steinberg::Vst::IAudioProcessor* processor, RawBlock& block);

// Whole buffers through the plug-in in blocks of `blockSize`; empty on failure.
Channels render(host::PluginInstance& plugin, const Channels& in, int32_t blockSize,
                const std::vector<host::ParamPoint>& changes = {});
// Index of the first sample that differs bit for bit (or in length), -1 if none.
long firstDifference(const Channels& a, const Channels& b);
bool allFinite(const Channels& x);

}  // namespace zantrel::test
