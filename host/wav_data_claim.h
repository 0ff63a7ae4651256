#pragma once
// What a RIFF WAVE header says about its data chunk, read apart from
// libsndfile, which quietly shortens a data chunk that runs past the end of
// the file to what is there.

#include <cstdint>
#include <istream>
#include <optional>

namespace zantrel::host {

struct WavDataClaim {
    uint64_t claimedBytes = 0;  // the data chunk's size field
    uint64_t heldBytes = 0;     // bytes the file holds from the chunk's start on
    uint32_t blockAlign = 0;    // bytes per frame from the fmt chunk; 0 when unknown

    bool cutShort() const { return heldBytes < claimedBytes; }
};

// Nothing for a stream that is not RIFF WAVE, has no data chunk, or whose
// data size is the 0xFFFFFFFF that streaming writers leave for "unknown".
std::optional<WavDataClaim> readWavDataClaim(std::istream& in);

}  // namespace zantrel::host
