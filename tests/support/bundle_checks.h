#pragma once
// Checks every bundle of the suite must pass the same way, run through our
// host: the factory row, the buses and the arrangements it takes, the sample
// sizes, the activation calls, the parameter list and value text both ways.

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/bundle_session.h"

namespace zantrel::test {

struct FactoryRow {
    std::string name;  // the controller's is the same with " Controller"
    std::string subCategories;
    std::string version;
    const uint32_t (&processorWords)[4];
    const uint32_t (&controllerWords)[4];
};

// The factory as a host lists it: vendor, the two classes in order and every
// field of their records, in the 8-bit and the UTF-16 view.
void expectFactoryRow(std::string_view bundle, const FactoryRow& row);

// Mono and stereo pairs are taken; every other offer is refused and leaves
// both buses as they were, whichever layout they had.
void expectOnlyMatchingMonoOrStereoPairs(BundleSession& s);

// 32-bit samples only, also through setupProcessing.
void expectOnly32BitSamples(BundleSession& s);

// One stereo "Vocal input" bus and one stereo output bus of that name, both
// main and active.
void expectVocalAudioBuses(const host::PluginInstance& plugin, const std::string& outputBusName);

// The audio buses above and no event buses; mono or stereo pairs only;
// 32-bit samples only.
void expectVocalBuses(std::string_view bundle, const std::string& outputBusName);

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

// The controller's text for each value, and the value for each typed text.
void expectValueTexts(const host::PluginInstance& plugin, std::span<const ShowCase> cases);
void expectTypedValues(const host::PluginInstance& plugin, std::span<const TypeCase> cases);

// A call between two stretches of processing: setProcessing(false) leaves the
// signal state alone, setProcessing(true) resets it, and a refused 64-bit
// set-up still resets it at the rate it offered.
enum class Between { processingOff, processingOn, refused64Bit, refused64BitAt96k };

struct Interruption {
    const char* name;
    Between call;
    Steinberg::tresult answer;
    bool restarts;
    double restartRate;
};

void PrintTo(const Interruption& i, std::ostream* os);
extern const Interruption kInterruptions[4];

// Makes the call straight to the processor (the host keeps sending 32-bit
// blocks of `maxBlock`) and checks its answer.
void interrupt(BundleSession& s, const Interruption& between, int32_t maxBlock);

// The second of two stretches of the stereo voice (0.4 s, then 0.1 s of
// silence and 0.3 s more) on a stereo processor at 48 kHz: after the call,
// without it, and on a fresh processor set up at the call's restart rate.
struct InterruptedRun {
    Channels after;
    Channels continued;
    Channels restarted;
};

// Runs both stretches with the call between them and checks that what comes
// after is the fresh processor's sound when the call restarts, and the
// uninterrupted one's when it does not.
InterruptedRun expectRestartOnlyWhereDue(std::string_view bundle, const Interruption& between);

}  // namespace zantrel::test
