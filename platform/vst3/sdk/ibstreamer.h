#pragma once
// Typed reads and writes over a host stream in a chosen byte order. A read
// that cannot fill its value fails and leaves the value 0.

#include "platform/vst3/abi/base.h"

namespace Steinberg {

inline constexpr int16 kLittleEndian = 0;
inline constexpr int16 kBigEndian = 1;

class IBStreamer {
public:
    explicit IBStreamer(IBStream* stream, int16 byteOrder = kLittleEndian);

    IBStream* getStream() const { return stream; }
    int16 getByteOrder() const { return byteOrder; }
    void setByteOrder(int16 order) { byteOrder = order; }

    bool readInt8(int8& value);
    bool readInt8u(uint8& value);
    bool readInt16(int16& value);
    bool readInt16u(uint16& value);
    bool readInt32(int32& value);
    bool readInt32u(uint32& value);
    bool readInt64(int64& value);
    bool readInt64u(uint64& value);
    bool readFloat(float& value);
    bool readDouble(double& value);
    bool readBool(bool& value);  // an int16 on the wire; non-zero is true

    bool writeInt8(int8 value);
    bool writeInt8u(uint8 value);
    bool writeInt16(int16 value);
    bool writeInt16u(uint16 value);
    bool writeInt32(int32 value);
    bool writeInt32u(uint32 value);
    bool writeInt64(int64 value);
    bool writeInt64u(uint64 value);
    bool writeFloat(float value);
    bool writeDouble(double value);
    bool writeBool(bool value);

    // Byte counts actually moved; 0 when the stream reports an error.
    int32 readRaw(void* buffer, int32 numBytes);
    int32 writeRaw(const void* buffer, int32 numBytes);

    int64 tell();
    bool seek(int64 pos, int32 mode, int64* result = nullptr);

private:
    template <typename T>
    bool readValue(T& value);
    template <typename T>
    bool writeValue(T value);

    IBStream* stream;
    int16 byteOrder;
};

}  // namespace Steinberg
