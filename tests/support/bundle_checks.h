#pragma once
// Checks every bundle of the suite must pass the same way, run through our
// host: the factory row, the bus arrangements it takes, the sample sizes.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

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

}  // namespace zantrel::test
