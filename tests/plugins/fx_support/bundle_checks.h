#pragma once
// Checks every bundle test makes of one of our bundles in the same way,
// through our host: the factory listing, the bus layouts taken, the parameter
// list, value text both ways, refused state streams and falling meters.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/plugin_instance.h"
#include "tests/plugins/fx_support/fx_bundle.h"

namespace zantrel::test {

struct FactoryRow {
    std::string bundle;
    std::string name;  // the controller class adds " Controller"
    std::string subCategories;
    std::string version;
    uint32_t processorWords[4];
    uint32_t controllerWords[4];
};

// The vendor record and the two classes, processor first, with every field
// in the 8-bit and the UTF-16 view.
void expectFactoryRow(const FactoryRow& row);

// Mono and stereo pairs are taken; every other offer is refused and leaves
// both buses as they were, whichever layout they had.
void expectOnlyMonoOrStereoPairs(host::PluginInstance& plugin);

struct ParameterRow {
    std::string title;
    std::string units;
    int32_t steps;
    double defaultValue;
    int32_t flags;
};

// IDs 0, 1, ... in this order, in the root unit, without short titles.
void expectParameters(const host::PluginInstance& plugin, const std::vector<ParameterRow>& rows);

struct ShowCase {
    Steinberg::Vst::ParamID id;
    double normalized;
    const char* text;  // null: refused
};

struct TypeCase {
    Steinberg::Vst::ParamID id;
    std::string text;
    std::optional<double> normalized;  // nullopt: refused
};

void expectValueTexts(const host::PluginInstance& plugin, std::span<const ShowCase> cases);
void expectTypedValues(const host::PluginInstance& plugin, std::span<const TypeCase> cases);

struct CorruptState {
    std::string what;
    Bytes bytes;
};

// Streams to refuse whole, made from a good state's values: cut short
// (empty, inside the version, the version alone, inside the last value, the
// last value missing), another version, and NaN or an infinity in each of
// `slots`.
std::vector<CorruptState> corruptStates(const std::vector<double>& values, const std::vector<size_t>& slots);

// What a falling meter sends, block by block, as it sinks from `start` in
// silence: 0.82 times the value last sent, for as long as that moves it by
// the dead band or more.
std::vector<double> fallingMeterValues(double start);

}  // namespace zantrel::test
