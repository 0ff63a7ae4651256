/*
 * IBStream over a vector with a cursor, used to feed bytes to readers and catch what writers
 * produce. A read copies what is left up to the count asked for. A write grows the vector when
 * needed. Seek clamps the cursor between 0 and the size. forcedResult lets a test make reads and
 * writes report an error while their byte counts stay true.
 */
#pragma once
// A host-side byte stream over a vector, for feeding and catching state.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/vst3/abi/base.h"
#include "platform/vst3/sdk/funknown_impl.h"

namespace zantrel::test {

class MemoryStream : public Steinberg::IBStream {
public:
    using tresult = Steinberg::tresult;
    using int32 = Steinberg::int32;
    using int64 = Steinberg::int64;

    MemoryStream() = default;
    // Takes the content by value and moves it in, and the cursor starts at the first byte.
    explicit MemoryStream(std::vector<unsigned char> content) : bytes(std::move(content)) {}

    // Every read and write reports this result (the byte counts stay honest).
    tresult forcedResult = Steinberg::kResultOk;
    std::vector<unsigned char> bytes;
    size_t position = 0;

    // Answers only the IBStream and FUnknown ids and sets `obj` to null for any other.
    tresult queryInterface(const Steinberg::TUID iid, void** obj) override {
        if (Steinberg::offerInterface<Steinberg::IBStream>(this, iid, obj) ||
            Steinberg::offerInterface<Steinberg::FUnknown>(this, iid, obj)) {
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 addRef() override { return 1; }   // lives on the test's stack
    // Never deletes: the count is fixed at 1 both ways.
    Steinberg::uint32 release() override { return 1; }

    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override {
        // A negative count reads nothing. With 7 bytes and the cursor at 4, asking for 8 copies 3.
        // This relies on the cursor not being past the end.
        const size_t n = std::min(static_cast<size_t>(std::max(numBytes, 0)), bytes.size() - position);
        if (n > 0) std::memcpy(buffer, bytes.data() + position, n);
        position += n;
        if (numBytesRead) *numBytesRead = static_cast<int32>(n);
        return forcedResult;
    }
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override {
        const auto* p = static_cast<const unsigned char*>(buffer);
        const size_t n = static_cast<size_t>(std::max(numBytes, 0));
        // Writing past the end grows the vector. Writing inside it overwrites in place.
        if (bytes.size() < position + n) bytes.resize(position + n);
        std::memcpy(bytes.data() + position, p, n);
        position += n;
        if (numBytesWritten) *numBytesWritten = static_cast<int32>(n);
        return forcedResult;
    }
    tresult seek(int64 pos, int32 mode, int64* result) override {
        const int64 base = mode == kIBSeekCur ? static_cast<int64>(position)
                           : mode == kIBSeekEnd ? static_cast<int64>(bytes.size()) : 0;
        // Seeking beyond either end stops there: with 10 bytes, 5 past the end lands on 10, and
        // the vector does not grow.
        position = static_cast<size_t>(std::clamp<int64>(base + pos, 0, static_cast<int64>(bytes.size())));
        if (result) *result = static_cast<int64>(position);
        // Seek always reports success; forcedResult applies only to reads and writes.
        return Steinberg::kResultOk;
    }
    tresult tell(int64* pos) override {
        // A null out-pointer gets kInvalidArgument and leaves the cursor unchanged.
        if (pos == nullptr) return Steinberg::kInvalidArgument;
        *pos = static_cast<int64>(position);
        return Steinberg::kResultOk;
    }
};

}  // namespace zantrel::test
