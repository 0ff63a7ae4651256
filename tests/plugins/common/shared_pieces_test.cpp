// The smaller pieces every plug-in shell shares: typed text, the peak meter
// scale, falling meters and the state stream's reads and writes.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host/parameter_changes.h"
#include "plugins/common/meter_send.h"
#include "plugins/common/state_stream.h"
#include "plugins/common/tail_samples.h"
#include "plugins/common/typed_text.h"
#include "tests/platform/memory_stream.h"

namespace zantrel {
namespace {

// The buffer of kTypedTextUnits plus one holds 63 characters and the terminator; 64 units, any
// unit outside ASCII and a null pointer are refused, while empty text is taken as empty.
TEST(TypedText, TakesAsciiOfAtMost63Units) {
    char ascii[kTypedTextUnits + 1];
    const std::u16string ok(63, u'a');
    ASSERT_TRUE(narrowTypedText(ok.c_str(), ascii));
    EXPECT_EQ(std::string(ascii), std::string(63, 'a'));
    EXPECT_TRUE(narrowTypedText(u"", ascii));
    EXPECT_STREQ(ascii, "");
    EXPECT_FALSE(narrowTypedText(std::u16string(64, u'a').c_str(), ascii));
    // One non-ASCII unit anywhere refuses the whole text.
    EXPECT_FALSE(narrowTypedText(u"50\u00e9", ascii));
    EXPECT_FALSE(narrowTypedText(u"\u0080", ascii));
    EXPECT_FALSE(narrowTypedText(nullptr, ascii));
}

// Truncated toward zero; never 0xFFFFFFFF ("the tail never ends").
TEST(TailSampleCount, TruncatesAndStopsShortOfTheEndlessValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double samples;
        uint32_t count;
    } rows[] = {{6615.9, 6615},          {0.5, 0},           {0.0, 0},           {-3.0, 0},
                {nan, 0},                {-inf, 0},          {4.2e9, 4200000000u}, {4294967294.5, 0xFFFFFFFEu},
                {4294967295.0, 0xFFFFFFFEu}, {1e300, 0xFFFFFFFEu}, {inf, 0xFFFFFFFEu}};
    // Fractions are dropped, so 4294967294.5 gives 0xFFFFFFFE, and every larger value, infinity
    // included, is capped there; negatives and NaN give 0.
    for (const auto& row : rows) EXPECT_EQ(zantrel::tailSampleCount(row.samples), row.count) << row.samples;
}

// As well as the ends of the scale, NaN reads as 0, and 0.01 (-40 dBFS) maps to (-40 + 60) / 60, a
// third.
TEST(PeakMeterValue, MapsMinus60To0DbfsOntoTheUnitRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double peak;
        double value;
    } rows[] = {{1.0, 1.0},   {0.5, (20.0 * std::log10(0.5) + 60.0) / 60.0}, {0.001, 0.0}, {1e-4, 0.0},
                {0.0, 0.0},   {2.0, 1.0}, {inf, 1.0}, {nan, 0.0}, {0.01, (20.0 * std::log10(0.01) + 60.0) / 60.0}};
    for (const auto& row : rows) EXPECT_DOUBLE_EQ(peakMeterValue(row.peak), row.value) << row.peak;
}

// Each value is first raised to 0.82 of its last one, then sent only when it
// moved by the dead band; the cache moves also without output changes.
TEST(FallingMeters, FallOffComesBeforeTheDeadBand) {
    auto changes = host::make<host::ParameterChanges>();
    std::array<double, 3> last = {1.0, 0.5, 0.0105};
    // Meter ids are the base 20 plus the index. Channel 0 falls to 0.82 × 1.0 = 0.82 and is sent;
    // channel 1's 0.9 beats 0.82 × 0.5 = 0.41 and goes out at once; channel 2's 0.82 × 0.0105 ≈
    // 0.0086 stays within the dead band, is not sent, and its cache keeps 0.0105.
    sendFallingMeters(changes.get(), 20, std::array<double, 3>{0.0, 0.9, 0.0}, last);
    const std::vector<host::ParamPoint> sent = changes->points();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, 20u);
    EXPECT_EQ(sent[0].value, 0.82);  // falling, not dropping
    EXPECT_EQ(sent[1].id, 21u);
    EXPECT_EQ(sent[1].value, 0.9);  // rising at once
    EXPECT_EQ(sent[0].offset, 0);
    EXPECT_EQ(last, (std::array<double, 3>{0.82, 0.9, 0.0105}));  // 0.82 * 0.0105 is within the dead band

    // With no changes object nothing is sent, yet the cache still falls: 0.82 × 0.82 and 0.82 ×
    // 0.9.
    sendFallingMeters(nullptr, 20, std::array<double, 3>{0.0, 0.0, 0.0}, last);
    EXPECT_EQ(last[0], 0.82 * 0.82);
    EXPECT_EQ(last[1], 0.82 * 0.9);
}

// Lays out a state stream as the tests expect it: a 4-byte version followed by one 8-byte double
// per value, each copied as its raw bytes.
std::vector<unsigned char> doubles(uint32_t version, const std::vector<double>& values) {
    std::vector<unsigned char> bytes(4 + 8 * values.size());
    std::memcpy(bytes.data(), &version, 4);
    for (size_t i = 0; i < values.size(); ++i) std::memcpy(bytes.data() + 4 + 8 * i, &values[i], 8);
    return bytes;
}

TEST(StateStream, ReadsClampedValuesAndRefusesTheRest) {
    // 1.5 and -0.25 lie outside the unit range and must come back clamped to 1 and 0, while -0.0
    // keeps its sign.
    test::MemoryStream stream(doubles(7, {0.5, 1.5, -0.25, -0.0}));
    Steinberg::uint32 version = 0;
    ASSERT_TRUE(readStateVersion(&stream, version));
    EXPECT_EQ(version, 7u);
    std::vector<double> slots(4, 9.0);
    ASSERT_TRUE(readStateValues(&stream, slots));
    EXPECT_EQ(slots[0], 0.5);
    EXPECT_EQ(slots[1], 1.0);
    EXPECT_EQ(slots[2], 0.0);
    EXPECT_TRUE(std::signbit(slots[3]));  // -0.0 comes back bit for bit
    // All four values were consumed, so a second read of four fails.
    EXPECT_FALSE(readStateValues(&stream, slots));  // nothing left

    // The NaN makes the read fail at the second value, after the first slot has already been
    // written.
    test::MemoryStream bad(doubles(1, {0.25, std::numeric_limits<double>::quiet_NaN(), 0.75}));
    std::vector<double> three(3, 9.0);
    ASSERT_TRUE(readStateVersion(&bad, version));
    EXPECT_FALSE(readStateValues(&bad, three));
    EXPECT_EQ(three[0], 0.25);  // read before the failure: callers read into a copy
    EXPECT_EQ(three[2], 9.0);

    EXPECT_FALSE(readStateVersion(nullptr, version));
    EXPECT_FALSE(readStateValues(nullptr, three));
    // Three bytes are one short of the four-byte version, so the read fails.
    test::MemoryStream shortStream(std::vector<unsigned char>{1, 0, 0});
    EXPECT_FALSE(readStateVersion(&shortStream, version));
}

TEST(StateStream, WritesLittleEndianVersionAndDoubles) {
    test::MemoryStream stream;
    ASSERT_TRUE(writeStateVersion(&stream, 3));
    const std::vector<double> values = {0.25, 1.0};
    ASSERT_TRUE(writeStateValues(&stream, values));
    // The written bytes must equal the layout doubles builds for the same version and values.
    EXPECT_EQ(stream.bytes, doubles(3, values));
    EXPECT_FALSE(writeStateVersion(nullptr, 3));
    EXPECT_FALSE(writeStateValues(nullptr, values));
}

}  // namespace
}  // namespace zantrel
