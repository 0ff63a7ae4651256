/*
 * IBStreamer reads and writes over a MemoryStream. The tests check the bytes laid out in each
 * endianness, bool stored as a 16-bit integer, and reads that fail for short data, a forced error
 * result or a null stream. Each failed read sets the output to zero.
 */
#include "platform/vst3/sdk/ibstreamer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/platform/memory_stream.h"

namespace Steinberg {
namespace {

using zantrel::test::MemoryStream;
using Bytes = std::vector<unsigned char>;

TEST(IBStreamer, LittleEndianLayoutAndRoundTrip) {
    MemoryStream stream;
    IBStreamer out(&stream, kLittleEndian);
    ASSERT_TRUE(out.writeInt32u(0x01020304));
    ASSERT_TRUE(out.writeInt32(-2));
    ASSERT_TRUE(out.writeInt64(0x1122334455667788));
    ASSERT_TRUE(out.writeFloat(1.0f));
    ASSERT_TRUE(out.writeDouble(0.25));
    ASSERT_TRUE(out.writeBool(true));

    // Little-endian puts the lowest byte first, so 0x01020304 is 04 03 02 01, and -2 in two's
    // complement is FE FF FF FF.
    const Bytes expected = {0x04, 0x03, 0x02, 0x01,                          // uint32
                            0xFE, 0xFF, 0xFF, 0xFF,                          // int32 -2
                            0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,  // int64
                            0x00, 0x00, 0x80, 0x3F,                          // float 1
                            0, 0, 0, 0, 0, 0, 0xD0, 0x3F,                    // double 0.25
                            0x01, 0x00};                                     // bool as int16
    EXPECT_EQ(stream.bytes, expected);

    // Rewinds the same stream so the reader starts at the first byte written.
    stream.position = 0;
    IBStreamer in(&stream, kLittleEndian);
    uint32 u = 0;
    int32 i = 0;
    int64 l = 0;
    float f = 0;
    double d = 0;
    bool b = false;
    EXPECT_TRUE(in.readInt32u(u));
    EXPECT_TRUE(in.readInt32(i));
    EXPECT_TRUE(in.readInt64(l));
    EXPECT_TRUE(in.readFloat(f));
    EXPECT_TRUE(in.readDouble(d));
    EXPECT_TRUE(in.readBool(b));
    EXPECT_EQ(u, 0x01020304u);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(l, 0x1122334455667788);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, 0.25);
    EXPECT_TRUE(b);
}

TEST(IBStreamer, BigEndianReversesEachValue) {
    MemoryStream stream;
    IBStreamer out(&stream, kBigEndian);
    out.writeInt32u(0x01020304);
    out.writeInt16(1);
    // In big-endian, int16 1 is written as 00 01, the high byte first.
    EXPECT_EQ(stream.bytes, (Bytes{0x01, 0x02, 0x03, 0x04, 0x00, 0x01}));
}

TEST(IBStreamer, BoolReadsAnyNonZeroInt16AsTrue) {
    // Read little-endian, the first int16 is 0x0200 = 512 and the second is 0.
    MemoryStream stream(Bytes{0x00, 0x02, 0x00, 0x00});
    IBStreamer in(&stream, kLittleEndian);
    bool first = false;
    // It starts true, so a false afterwards can only come from the read.
    bool second = true;
    EXPECT_TRUE(in.readBool(first));
    EXPECT_TRUE(in.readBool(second));
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
}

TEST(IBStreamer, ShortReadFailsAndZeroesTheValue) {
    // Seven bytes: four for the version, leaving three.
    MemoryStream stream(Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07});
    IBStreamer in(&stream, kLittleEndian);
    uint32 version = 0;
    EXPECT_TRUE(in.readInt32u(version));
    double value = 42.0;
    EXPECT_FALSE(in.readDouble(value));  // only 3 of 8 bytes left
    EXPECT_EQ(value, 0.0);
    int32 more = 7;
    EXPECT_FALSE(in.readInt32(more));  // nothing left
    EXPECT_EQ(more, 0);
}

TEST(IBStreamer, ErrorResultFailsEvenWithAFullCount) {
    MemoryStream stream(Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
    // All eight bytes are there, but every read and write now reports failure.
    stream.forcedResult = kResultFalse;
    IBStreamer in(&stream, kLittleEndian);
    double value = 3.0;
    EXPECT_FALSE(in.readDouble(value));
    EXPECT_EQ(value, 0.0);
    EXPECT_FALSE(in.writeDouble(1.0));
}

TEST(IBStreamer, NullStreamFailsEveryCall) {
    IBStreamer in(nullptr, kLittleEndian);
    int32 value = 5;
    EXPECT_FALSE(in.readInt32(value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(in.writeInt32(1));
    // With no stream there is no position, and tell reports -1.
    EXPECT_EQ(in.tell(), -1);
}

}  // namespace
}  // namespace Steinberg
