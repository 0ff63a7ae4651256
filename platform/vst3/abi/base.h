#pragma once
// Fundamental types, result codes and the root interfaces of the VST 3
// binary interface, declared from the published ABI facts (Linux/macOS,
// 64-bit). Interfaces carry no data and no virtual destructor: a destructor
// would add two vtable slots and shift every method a host calls.

#include <cstdint>
#include <cstring>

namespace Steinberg {

using int8 = char;
using uint8 = unsigned char;
using char8 = char;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;
using TSize = int64;
using tresult = int32;
using TBool = uint8;
using char16 = char16_t;
using TChar = char16;
using FIDString = const char8*;
using TUID = char[16];

// Result codes of the non-COM (Linux, macOS) build.
enum : tresult {
    kNoInterface = -1,
    kResultOk = 0,
    kResultTrue = 0,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6,
};

// The 16 bytes of an ID as they sit in memory on Linux and macOS: each of the
// four words most significant byte first.
struct InterfaceId {
    char bytes[16];

    constexpr bool operator==(const InterfaceId&) const = default;
};

constexpr InterfaceId makeInterfaceId(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
    InterfaceId id{};
    const uint32 words[4] = {l1, l2, l3, l4};
    for (int w = 0; w < 4; ++w) {
        for (int b = 0; b < 4; ++b) {
            id.bytes[w * 4 + b] = static_cast<char>((words[w] >> (24 - 8 * b)) & 0xFF);
        }
    }
    return id;
}

inline bool iidEqual(const void* raw, const InterfaceId& id) {
    return raw != nullptr && std::memcmp(raw, id.bytes, sizeof id.bytes) == 0;
}

class FUnknown {
public:
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;

    static constexpr InterfaceId iid = makeInterfaceId(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
};

class IPluginBase : public FUnknown {
public:
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;

    static constexpr InterfaceId iid = makeInterfaceId(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
};

class IBStream : public FUnknown {
public:
    enum IStreamSeekMode : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };

    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) = 0;
    virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) = 0;
    virtual tresult seek(int64 pos, int32 mode, int64* result = nullptr) = 0;
    virtual tresult tell(int64* pos) = 0;

    static constexpr InterfaceId iid = makeInterfaceId(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
};

}  // namespace Steinberg
