/*
 * Checks that a FUID writes its four 32-bit words into the 16 TUID bytes with each word's most
 * significant byte first, and that fromTUID reverses this. It also checks the word getters, the
 * 32-digit upper-case hex text, that a default-constructed FUID is not valid, inequality on the
 * last word, and ordering.
 */
#include "platform/vst3/sdk/fuid.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Steinberg {
namespace {

struct BytesCase {
    FUID id;
    unsigned char bytes[16];
};

TEST(Fuid, ClassIdBytesAreEachWordMostSignificantByteFirst) {
    const BytesCase cases[] = {
        {FUID(0xA979B20A, 0x5CCE4B4F, 0x8B80F827, 0x995FB36A),
         {0xA9, 0x79, 0xB2, 0x0A, 0x5C, 0xCE, 0x4B, 0x4F, 0x8B, 0x80, 0xF8, 0x27, 0x99, 0x5F, 0xB3, 0x6A}},
        // Zero bytes keep their place.
        {FUID(0x58EF83E0, 0x9D224128, 0x997F0009, 0xEB4B1CA2),
         {0x58, 0xEF, 0x83, 0xE0, 0x9D, 0x22, 0x41, 0x28, 0x99, 0x7F, 0x00, 0x09, 0xEB, 0x4B, 0x1C, 0xA2}},
        {FUID(0x28003AF6, 0xEB6E4349, 0xBF8CCE98, 0x03E23EE9),
         {0x28, 0x00, 0x3A, 0xF6, 0xEB, 0x6E, 0x43, 0x49, 0xBF, 0x8C, 0xCE, 0x98, 0x03, 0xE2, 0x3E, 0xE9}},
    };
    for (const BytesCase& c : cases) {
        TUID bytes;
        c.id.toTUID(bytes);
        // Streams the first word in hex so a failure names its case.
        EXPECT_EQ(std::memcmp(bytes, c.bytes, 16), 0) << std::hex << c.id.getLong1();
        EXPECT_EQ(FUID::fromTUID(bytes), c.id);
    }
}

TEST(Fuid, WordsTextAndOrdering) {
    const FUID id(0x9F8DAB1E, 0x42AC4161, 0xB918DC65, 0xBA1B530D);
    EXPECT_EQ(id.getLong1(), 0x9F8DAB1Eu);
    EXPECT_EQ(id.getLong2(), 0x42AC4161u);
    EXPECT_EQ(id.getLong3(), 0xB918DC65u);
    EXPECT_EQ(id.getLong4(), 0xBA1B530Du);
    // 32 hex digits plus the terminator.
    char text[33];
    id.toString(text);
    EXPECT_STREQ(text, "9F8DAB1E42AC4161B918DC65BA1B530D");

    EXPECT_TRUE(id.isValid());
    EXPECT_FALSE(FUID().isValid());
    EXPECT_NE(id, FUID(0x9F8DAB1E, 0x42AC4161, 0xB918DC65, 0xBA1B530C));
    // When earlier words are equal, the last word decides the order.
    EXPECT_LT(FUID(1, 0, 0, 0), FUID(1, 0, 0, 1));
}

}  // namespace
}  // namespace Steinberg
