/*
 * Checks the text helpers. classIdHex writes a 16-byte id as uppercase hex in byte order.
 * copyToUtf16 and fromUtf16 convert between UTF-8 and a fixed char16 field that always stays
 * terminated. fromField reads a char field up to a NUL or up to its size.
 */
#include "host/text.h"

#include <gtest/gtest.h>

namespace zantrel::host {
namespace {

TEST(Text, ClassIdKeepsEveryByteInPlace) {
    const char id[16] = {'\x99', '\x7F', '\x00', '\x09', '\x03', '\xE2', '\x3E', '\xE9',
                         '\x00', '\x00', '\x00', '\x00', '\xA9', '\x79', '\xB2', '\x0A'};
    EXPECT_EQ(classIdHex(id), "997F000903E23EE900000000A979B20A");
}

TEST(Text, Utf16FieldsRoundTripAndStayTerminated) {
    Steinberg::char16 field[8];
    copyToUtf16("Gain \xC3\xA9\xE2\x82\xAC", field, 8);  // "Gain é€"
    EXPECT_EQ(field[5], u'\u00E9');
    EXPECT_EQ(field[6], u'\u20AC');
    EXPECT_EQ(fromUtf16(field, 8), "Gain \xC3\xA9\xE2\x82\xAC");
    copyToUtf16("Much too long", field, 8);
    EXPECT_EQ(field[7], 0);
    // An 8-unit field keeps 7 characters plus the terminator.
    EXPECT_EQ(fromUtf16(field, 8), "Much to");
}

TEST(Text, FieldWithoutTerminatorStopsAtItsSize) {
    const char field[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(fromField(field, 4), "abcd");
    EXPECT_EQ(fromField("ab\0cd", 5), "ab");
}

}  // namespace
}  // namespace zantrel::host
