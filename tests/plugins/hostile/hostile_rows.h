#pragma once
// The bundles the hostile-host battery drives, one row each: everything the
// battery needs to know that differs between plug-ins. A new bundle joins the
// battery by adding its row to kHostileRows.

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/vst3/abi/processor.h"

namespace zantrel::test {

using Steinberg::Vst::ParamID;

// How a processor answers a block whose buses share no channel, or whose
// output bus lacks channel 0 or (in stereo) channel 1.
enum class MissingOutput {
    refused,                // kResultFalse, nothing written
    refusedAfterChannel0,   // as refused, but a missing channel 1 is found after channel 0 was written
    skipped,                // kResultOk: what can be processed is, the rest left alone
};

struct HostileRow {
    const char* bundle;            // "ZantrelHarmony" for ZantrelHarmony.vst3
    int32_t parameterCount;        // parameters the controller lists
    uint32_t stateVersion;         // version the processor writes
    size_t stateBytes;             // length of the state it writes
    std::vector<ParamID> stateIds; // parameter ID of each stored value, in stream order
    std::vector<ParamID> meterIds; // read-only parameters the processor sends
    ParamID bypassId;
    uint32_t latency;              // samples, whatever the rate
    std::vector<uint32_t> acceptedVersions;  // state versions the reader takes
    MissingOutput missingOutput = MissingOutput::refused;
};

// IDs first..last inclusive.
std::vector<ParamID> idRange(ParamID first, ParamID last);

extern const std::vector<HostileRow> kHostileRows;

void PrintTo(const HostileRow& row, std::ostream* os);

}  // namespace zantrel::test
