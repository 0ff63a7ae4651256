#pragma once
// One effect build loaded through our host: its bundle, the processor with its
// controller, and a few calls the host makes on either half directly.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/memory_stream.h"
#include "host/module.h"
#include "host/plugin_instance.h"

namespace zantrel::test {

using Bytes = std::vector<uint8_t>;

// The eleven effect bundles, in the order of their build table.
inline const char* const kFxBundles[] = {
    "ZantrelHarmony",   "ZantrelVocalEQ",     "ZantrelAutoKey",     "ZantrelVocoder",
    "ZantrelVocalCompressor", "ZantrelDeEsser", "ZantrelRadioVoice", "ZantrelAutoWah",
    "ZantrelVocalReverb", "ZantrelRobotVox",  "ZantrelPulseTremolo",
};

inline std::string fxBundlePath(const std::string& bundle) {
    return std::string(ZANTREL_VST3_DIR) + "/" + bundle + ".vst3";
}

struct FxSession {
    std::unique_ptr<host::Module> module;
    std::unique_ptr<host::PluginInstance> plugin;  // goes before its module

    explicit operator bool() const { return plugin != nullptr; }
    host::PluginInstance* operator->() const { return plugin.get(); }

    // The same bytes to one half only, as hosts do when restoring a project.
    Steinberg::tresult setProcessorState(const Bytes& bytes) const {
        auto stream = host::make<host::MemoryStream>(bytes);
        return plugin->component()->setState(stream.get());
    }
    Steinberg::tresult setControllerState(const Bytes& bytes) const {
        auto stream = host::make<host::MemoryStream>(bytes);
        return plugin->controller()->setComponentState(stream.get());
    }
    double controllerValue(Steinberg::Vst::ParamID id) const {
        return plugin->controller()->getParamNormalized(id);
    }
    // Every registered parameter's current value, in list order.
    std::vector<double> controllerValues() const {
        std::vector<double> values;
        for (const host::ParameterDescription& p : plugin->parameters()) values.push_back(controllerValue(p.id));
        return values;
    }
};

// Loads a build and creates its processor and controller, stereo, set up for
// `maxBlock` frames at 48 kHz; processing is not started.
inline FxSession openFx(const std::string& bundle, Steinberg::int32 maxBlock = 256) {
    FxSession s;
    std::string error;
    s.module = host::Module::load(fxBundlePath(bundle), error);
    EXPECT_NE(s.module, nullptr) << bundle << ": " << error;
    if (!s.module) return s;
    s.plugin = host::PluginInstance::create(*s.module, error);
    EXPECT_NE(s.plugin, nullptr) << bundle << ": " << error;
    if (!s.plugin) return s;
    EXPECT_EQ(s.plugin->setupProcessing(48000.0, maxBlock), Steinberg::kResultOk);
    return s;
}

// A component state: version, then the 13 values as little-endian doubles.
inline Bytes fxState(const std::array<double, 13>& values, uint32_t version = 1) {
    Bytes bytes(4 + 8 * values.size());
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(version >> (8 * i));
    for (size_t i = 0; i < values.size(); ++i) {
        uint64_t bits = 0;
        std::memcpy(&bits, &values[i], 8);
        for (size_t b = 0; b < 8; ++b) bytes[4 + 8 * i + b] = static_cast<uint8_t>(bits >> (8 * b));
    }
    return bytes;
}

inline std::array<double, 13> filled(double v) {
    std::array<double, 13> values;
    values.fill(v);
    return values;
}

}  // namespace zantrel::test
