/*
 * Implements IBStream over a byte vector and a single position that read, write, seek and tell all
 * share. Reads copy from the position and stop at the end, and writes copy at the position and
 * grow the vector. A write followed by a read therefore needs a seek back to where the reading
 * should start.
 */
#include "host/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace zantrel::host {

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    if (numBytesRead != nullptr) *numBytesRead = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0)) return kInvalidArgument;
    // With 10 bytes and the position at 8, a read of 5 copies 2; the floor at 0 keeps the count
    // from going negative.
    const int64 available = std::max<int64>(0, static_cast<int64>(bytes_.size()) - pos_);
    const int32 count = static_cast<int32>(std::min<int64>(numBytes, available));
    if (count > 0) std::memcpy(buffer, bytes_.data() + pos_, static_cast<size_t>(count));
    pos_ += count;
    if (numBytesRead != nullptr) *numBytesRead = count;
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    if (numBytesWritten != nullptr) *numBytesWritten = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0)) return kInvalidArgument;
    const size_t end = static_cast<size_t>(pos_) + static_cast<size_t>(numBytes);
    // Writing 4 bytes at position 8 of a 10-byte stream resizes it to 12 before the copy, and
    // leaves the position at 12.
    if (end > bytes_.size()) bytes_.resize(end, 0);
    if (numBytes > 0) std::memcpy(bytes_.data() + pos_, buffer, static_cast<size_t>(numBytes));
    pos_ = static_cast<int64>(end);
    if (numBytesWritten != nullptr) *numBytesWritten = numBytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result) {
    int64 base = 0;
    switch (mode) {
        case kIBSeekSet: base = 0; break;
        case kIBSeekCur: base = pos_; break;
        case kIBSeekEnd: base = static_cast<int64>(bytes_.size()); break;
        default: return kInvalidArgument;
    }
    // For example, kIBSeekEnd with -20 on 10 bytes lands at 0, and kIBSeekCur with +100 lands at
    // 10.
    pos_ = std::clamp<int64>(base + pos, 0, static_cast<int64>(bytes_.size()));
    if (result != nullptr) *result = pos_;
    return kResultOk;
}

tresult MemoryStream::tell(int64* pos) {
    if (pos == nullptr) return kInvalidArgument;
    *pos = pos_;
    return kResultOk;
}

}  // namespace zantrel::host
