#pragma once
// The eleven effect bundles as a host meets them, and the ways of driving one
// that their tests share.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/fx_kind.h"
#include "host/module.h"
#include "host/plugin_instance.h"

namespace zantrel::test {

using Channels = std::vector<std::vector<float>>;
using Bytes = std::vector<uint8_t>;

struct FxBuild {
    const char* bundle;
    FxKind kind;
    const char* name;
    const char* subCategories;
    uint32_t processorWords[4];
    uint32_t controllerWords[4];
};

extern const std::array<FxBuild, 11> kFxBuilds;
const FxBuild& fxBuild(FxKind kind);
// The build with this bundle name; a test failure (and the first build) when
// there is none.
const FxBuild& fxBuild(std::string_view bundle);
void PrintTo(const FxBuild& build, std::ostream* os);
// Where the build put the bundle of that name ("ZantrelHarmony").
std::string bundlePath(std::string_view bundle);
std::string fxBundlePath(const FxBuild& build);
// The bundle's shared library, for the tests that open it without our host.
std::string fxLibraryPath(const FxBuild& build);
// The 16 class-ID bytes: the words in order, each most significant byte first.
std::array<uint8_t, 16> classIdBytes(const uint32_t (&words)[4]);

// A loaded bundle with one processor/controller pair; the pair goes first.
struct FxSession {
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

// Created and connected, nothing set up; any bundle, by name.
FxSession createBundle(std::string_view bundle);
FxSession createFx(const FxBuild& build);
// Created, main buses at `channels`, set up for 32-bit samples and started.
FxSession openFx(const FxBuild& build, double sampleRate, int32_t channels, int32_t maxBlock);
// Created with the buses it offers, set up for `maxBlock` frames at 48 kHz;
// processing is not started.
FxSession setUpFx(std::string_view bundle, int32_t maxBlock = 256);

struct FxState {
    size_t bytes = 0;
    uint32_t version = 0;
    std::vector<double> values;
};
// The processor's saved state as the host receives it.
std::optional<FxState> savedState(host::PluginInstance& plugin);
// Saved state values, or 13 NaNs when the state cannot be read.
std::vector<double> stateValues(host::PluginInstance& plugin);
// A component state: version, then the 13 values as little-endian doubles.
Bytes fxState(const std::array<double, 13>& values, uint32_t version = 1);
std::array<double, 13> filled(double v);

// One block put together by hand for what PluginInstance keeps regular:
// missing channel pointers or arrays, unequal channel counts, 64-bit blocks.
struct RawBlock {
    std::vector<float*> in;  // one pointer per channel, null allowed
    std::vector<float*> out;
    bool inArray = true;  // false: the bus has no channel-buffer array
    bool outArray = true;
    int32_t numSamples = 0;
    int32_t sampleSize = 0;  // kSample32
    std::vector<host::ParamPoint> changes;
    std::vector<host::NoteOn> notes;
    uint64_t silenceFlags = 0xDEAD;  // what the processor left on the output bus
    std::vector<host::ParamPoint> outputChanges;
};
RawBlock rawBlock(std::vector<float*> in, std::vector<float*> out, int32_t numSamples);
Steinberg::tresult processRaw(host::PluginInstance& plugin, RawBlock& block);
Steinberg::tresult processRaw(Steinberg::Vst::IAudioProcessor* processor, RawBlock& block);

// Whole buffers through the plug-in in blocks of `blockSize`; empty on failure.
Channels render(host::PluginInstance& plugin, const Channels& in, int32_t blockSize,
                const std::vector<host::ParamPoint>& changes = {});
// Index of the first sample that differs bit for bit (or in length), -1 if none.
long firstDifference(const Channels& a, const Channels& b);
bool allFinite(const Channels& x);

}  // namespace zantrel::test
