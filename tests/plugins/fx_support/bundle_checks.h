#pragma once
// Checks every bundle test makes of one of our bundles in the same way,
// through our host: the factory listing, the bus layouts taken, the parameter
// list, value text both ways, refused state streams and falling meters.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// One stereo "Vocal input" bus and one stereo output bus of that name, both
// main and active.
void expectVocalAudioBuses(const host::PluginInstance& plugin, const std::string& outputBusName);

// 32-bit samples only, also when offered in a set-up.
void expectOnly32BitSamples(host::PluginInstance& plugin);

// The audio buses above and no event buses; mono or stereo pairs only;
// 32-bit samples only.
void expectVocalBuses(std::string_view bundle, const std::string& outputBusName);

// setProcessing(true) between two stretches of a stereo voice starts the
// signal state afresh, setProcessing(false) leaves it running; both answer
// with the base class's "not implemented".
void expectStartingProcessingResets(std::string_view bundle);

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

// A new processor saves version 1 and `defaults`, and its controller starts
// from the same values.
void expectFreshState(std::string_view bundle, const std::vector<double>& defaults);

// Saved from one instance and restored into a fresh one as hosts do
// (processor setState, then controller setComponentState with the same
// bytes): the same bytes come back, and every stored ID's controller value
// is its value, the meters keeping theirs.
void expectStateSurvivesARestore(std::string_view bundle, const std::vector<double>& values);

// A refused stream (every corrupt one from `values` and `slots`, and a null
// stream) changes neither half of an instance holding `held`: the
// processor's next state and every controller value stay as they were.
void expectCorruptStatesRefused(std::string_view bundle, const std::vector<double>& held,
                                const std::vector<double>& values, const std::vector<size_t>& slots);

// getState into a stream that takes only its first bytes, like a full disk:
// refused, and what was written before the failed write stays.
void expectFailedWritesKeepWhatWasWritten(std::string_view bundle);

// A peak as a meter shows it: -60..0 dBFS as 0..1.
double peakMeterOf(double peak);

// One stereo block through a started plug-in; returns its output changes.
std::vector<host::ParamPoint> processStereoBlock(host::PluginInstance& plugin, const float* left, const float* right,
                                                 std::vector<float>& outL, std::vector<float>& outR,
                                                 const std::vector<host::ParamPoint>& changes = {});

// The meter points among `changes`, by ID; each must be one point at offset
// 0 for an ID in firstId..lastId.
std::map<Steinberg::Vst::ParamID, double> sentMeters(const std::vector<host::ParamPoint>& changes,
                                                     Steinberg::Vst::ParamID firstId, Steinberg::Vst::ParamID lastId);

// One block of falling meters firstId, firstId + 1, ...: each of `values`
// is raised to 0.82 of its `last` and must have been sent exactly when it
// moved by 0.002 or more, `last` then taking it. Returns how many were sent.
int expectFallingMeters(const std::vector<double>& values, std::vector<double>& last, Steinberg::Vst::ParamID firstId,
                        const std::map<Steinberg::Vst::ParamID, double>& sent);

// What a falling meter sends, block by block, as it sinks from `start` in
// silence: 0.82 times the value last sent, for as long as that moves it by
// the dead band or more.
std::vector<double> fallingMeterValues(double start);

}  // namespace zantrel::test
