#pragma once
// A growable byte stream in memory, the host's carrier of plug-in state.

#include <cstdint>
#include <vector>

#include "host/ref.h"

namespace zantrel::host {

class MemoryStream : public RefCounted<IBStream> {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    // Reading past the end succeeds with a short (possibly zero) count, as
    // every stream plug-ins are written against does.
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    // Writing past the end grows the stream.
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
    // Positions are clamped to 0 .. size.
    tresult seek(int64 pos, int32 mode, int64* result) override;
    tresult tell(int64* pos) override;

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    int64 position() const { return pos_; }

private:
    std::vector<uint8_t> bytes_;
    int64 pos_ = 0;
};

}  // namespace zantrel::host
