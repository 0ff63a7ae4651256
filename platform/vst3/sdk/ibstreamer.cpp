/*
 * Turns typed values into bytes and back over an IBStream. Each typed read or write goes through
 * readValue or writeValue, which move sizeof(T) bytes through readRaw or writeRaw and reverse them
 * when the chosen byte order differs from the machine's. The raw calls clamp the count the stream
 * reports, so a typed call succeeds only when the whole value moved. Booleans travel as int16, and
 * tell and seek pass straight to the stream.
 */
#include "platform/vst3/sdk/ibstreamer.h"

#include <bit>
#include <cstring>

namespace Steinberg {

namespace {
// Maps the machine's order onto the same two constants that byteOrder holds, so one comparison
// decides whether bytes are swapped.
constexpr int16 kNativeOrder = std::endian::native == std::endian::little ? kLittleEndian : kBigEndian;

template <size_t N>
void reverseBytes(unsigned char (&bytes)[N]) {
    // Swaps mirrored pairs up to the middle; for an odd N the middle byte stays where it is.
    for (size_t i = 0; i < N / 2; ++i) {
        const unsigned char t = bytes[i];
        bytes[i] = bytes[N - 1 - i];
        bytes[N - 1 - i] = t;
    }
}
}  // namespace

IBStreamer::IBStreamer(IBStream* s, int16 order) : stream(s), byteOrder(order) {}

int32 IBStreamer::readRaw(void* buffer, int32 numBytes) {
    if (stream == nullptr || buffer == nullptr || numBytes <= 0) return 0;
    int32 got = 0;
    if (stream->read(buffer, numBytes, &got) != kResultOk) return 0;
    // The reported count is held to 0..numBytes, so callers can compare it with the size they
    // asked for.
    return got < 0 ? 0 : (got > numBytes ? numBytes : got);
}

int32 IBStreamer::writeRaw(const void* buffer, int32 numBytes) {
    if (stream == nullptr || buffer == nullptr || numBytes <= 0) return 0;
    int32 put = 0;
    if (stream->write(const_cast<void*>(buffer), numBytes, &put) != kResultOk) return 0;
    return put < 0 ? 0 : (put > numBytes ? numBytes : put);
}

template <typename T>
bool IBStreamer::readValue(T& value) {
    unsigned char bytes[sizeof(T)] = {};
    if (readRaw(bytes, sizeof(T)) != static_cast<int32>(sizeof(T))) {
        value = T{};
        return false;
    }
    // Example: a big-endian stream holding 00 00 01 02, read as int32 on a little-endian machine,
    // is reversed to 02 01 00 00, which memcpy turns into 258.
    if (byteOrder != kNativeOrder) reverseBytes(bytes);
    std::memcpy(&value, bytes, sizeof(T));
    return true;
}

template <typename T>
bool IBStreamer::writeValue(T value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if (byteOrder != kNativeOrder) reverseBytes(bytes);
    return writeRaw(bytes, sizeof(T)) == static_cast<int32>(sizeof(T));
}

bool IBStreamer::readInt8(int8& value) { return readValue(value); }
bool IBStreamer::readInt8u(uint8& value) { return readValue(value); }
bool IBStreamer::readInt16(int16& value) { return readValue(value); }
bool IBStreamer::readInt16u(uint16& value) { return readValue(value); }
bool IBStreamer::readInt32(int32& value) { return readValue(value); }
bool IBStreamer::readInt32u(uint32& value) { return readValue(value); }
bool IBStreamer::readInt64(int64& value) { return readValue(value); }
bool IBStreamer::readInt64u(uint64& value) { return readValue(value); }
bool IBStreamer::readFloat(float& value) { return readValue(value); }
bool IBStreamer::readDouble(double& value) { return readValue(value); }

bool IBStreamer::readBool(bool& value) {
    int16 raw = 0;
    // On a failed read raw stays 0, because readValue zeroes it, so value becomes false as well as
    // the call failing.
    const bool ok = readValue(raw);
    value = raw != 0;
    return ok;
}

bool IBStreamer::writeInt8(int8 value) { return writeValue(value); }
bool IBStreamer::writeInt8u(uint8 value) { return writeValue(value); }
bool IBStreamer::writeInt16(int16 value) { return writeValue(value); }
bool IBStreamer::writeInt16u(uint16 value) { return writeValue(value); }
bool IBStreamer::writeInt32(int32 value) { return writeValue(value); }
bool IBStreamer::writeInt32u(uint32 value) { return writeValue(value); }
bool IBStreamer::writeInt64(int64 value) { return writeValue(value); }
bool IBStreamer::writeInt64u(uint64 value) { return writeValue(value); }
bool IBStreamer::writeFloat(float value) { return writeValue(value); }
bool IBStreamer::writeDouble(double value) { return writeValue(value); }
bool IBStreamer::writeBool(bool value) { return writeValue(static_cast<int16>(value ? 1 : 0)); }

int64 IBStreamer::tell() {
    int64 pos = 0;
    // -1 covers both a missing stream and a stream error.
    if (stream == nullptr || stream->tell(&pos) != kResultOk) return -1;
    return pos;
}

bool IBStreamer::seek(int64 pos, int32 mode, int64* result) {
    return stream != nullptr && stream->seek(pos, mode, result) == kResultOk;
}

}  // namespace Steinberg
