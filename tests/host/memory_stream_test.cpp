/*
 * Checks the in-memory byte stream behind the stream interface: short and empty reads, writes that
 * overwrite and then grow, seek modes that clamp to the data, and reference counting through
 * interface queries. Each test builds its own stream from a byte vector, or an empty one, and
 * moves its position only through read, write and seek.
 */
#include "host/memory_stream.h"

#include <gtest/gtest.h>

#include "platform/vst3/abi/processor.h"

namespace zantrel::host {
namespace {

// Narrows each int to a byte, so test data can be written as a short list.
std::vector<uint8_t> bytes(std::initializer_list<int> list) { return std::vector<uint8_t>(list.begin(), list.end()); }

TEST(MemoryStream, ReadAtEndSucceedsWithShortCount) {
    auto s = make<MemoryStream>(bytes({1, 2, 3, 4, 5}));
    uint8_t buf[8] = {};
    int32 got = -1;
    EXPECT_EQ(s->read(buf, 3, &got), kResultOk);
    EXPECT_EQ(got, 3);
    // Only 2 of the 5 bytes remain after the first read of 3, so a read of 8 still succeeds but
    // reports 2.
    EXPECT_EQ(s->read(buf, 8, &got), kResultOk);
    EXPECT_EQ(got, 2);
    EXPECT_EQ(buf[0], 4);
    EXPECT_EQ(buf[1], 5);
    // At the end of the data a read still returns kResultOk, with a count of 0 rather than an
    // error.
    EXPECT_EQ(s->read(buf, 8, &got), kResultOk);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(s->read(buf, 1, nullptr), kResultOk);  // the count pointer is optional
    // A negative byte count is refused outright.
    EXPECT_EQ(s->read(buf, -1, &got), kInvalidArgument);
}

TEST(MemoryStream, WriteGrowsAndOverwrites) {
    auto s = make<MemoryStream>();
    uint8_t abc[] = {'a', 'b', 'c'};
    int32 put = -1;
    EXPECT_EQ(s->write(abc, 3, &put), kResultOk);
    EXPECT_EQ(put, 3);
    EXPECT_EQ(s->seek(1, IBStream::kIBSeekSet, nullptr), kResultOk);
    uint8_t xyz[] = {'x', 'y', 'z'};
    // From position 1 the three bytes overwrite 'b' and 'c' and append one more, giving "axyz" and
    // leaving the position at 4.
    EXPECT_EQ(s->write(xyz, 3, nullptr), kResultOk);
    EXPECT_EQ(s->bytes(), bytes({'a', 'x', 'y', 'z'}));
    int64 pos = -1;
    EXPECT_EQ(s->tell(&pos), kResultOk);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(s->tell(nullptr), kInvalidArgument);
    EXPECT_EQ(s->write(nullptr, 2, &put), kInvalidArgument);
}

struct SeekCase {
    int64 start;
    int64 offset;
    int32 mode;
    int64 expected;  // streams of 10 bytes; positions clamp to 0..10
};

// gtest calls this to name the parameter in a failure message.
void PrintTo(const SeekCase& c, std::ostream* os) {
    *os << "from " << c.start << " by " << c.offset << " mode " << c.mode;
}

class MemoryStreamSeek : public testing::TestWithParam<SeekCase> {};

TEST_P(MemoryStreamSeek, LandsWhereTheModeSays) {
    const SeekCase c = GetParam();
    auto s = make<MemoryStream>(std::vector<uint8_t>(10, 7));
    // Sets the starting position; its result is not checked here.
    s->seek(c.start, IBStream::kIBSeekSet, nullptr);
    int64 landed = -1;
    EXPECT_EQ(s->seek(c.offset, c.mode, &landed), kResultOk);
    EXPECT_EQ(landed, c.expected);
    int64 told = -1;
    s->tell(&told);
    EXPECT_EQ(told, c.expected);
}

// Each case starts at 4. Cur -2 lands on 2 and End -3 on 7, while End +5 and Cur -20 would leave
// the data and clamp to 10 and 0.
INSTANTIATE_TEST_SUITE_P(Modes, MemoryStreamSeek,
                         testing::Values(SeekCase{4, 3, IBStream::kIBSeekSet, 3}, SeekCase{4, 3, IBStream::kIBSeekCur, 7},
                                         SeekCase{4, -2, IBStream::kIBSeekCur, 2}, SeekCase{4, -3, IBStream::kIBSeekEnd, 7},
                                         SeekCase{4, 0, IBStream::kIBSeekEnd, 10}, SeekCase{4, 5, IBStream::kIBSeekEnd, 10},
                                         SeekCase{4, -20, IBStream::kIBSeekCur, 0}));

TEST(MemoryStream, RefusesUnknownSeekModeAndStaysPut) {
    auto s = make<MemoryStream>(std::vector<uint8_t>(10, 0));
    s->seek(5, IBStream::kIBSeekSet, nullptr);
    // Mode 3 is none of the three seek modes, so the call is refused and the position stays at 5.
    EXPECT_EQ(s->seek(1, 3, nullptr), kInvalidArgument);
    EXPECT_EQ(s->position(), 5);
}

TEST(MemoryStream, AnswersOnlyItsInterfacesAndCountsReferences) {
    auto s = make<MemoryStream>();
    EXPECT_EQ(s->refCount(), 1u);
    {
        // Each queryAs adds a reference, taking the count to 2 and then 3; both are dropped at the
        // closing brace.
        auto stream = queryAs<IBStream>(s.get());
        ASSERT_TRUE(stream);
        EXPECT_EQ(static_cast<void*>(stream.get()), static_cast<void*>(s.get()));
        EXPECT_EQ(s->refCount(), 2u);
        auto unknown = queryAs<FUnknown>(s.get());
        EXPECT_EQ(s->refCount(), 3u);
    }
    EXPECT_EQ(s->refCount(), 1u);
    void* out = reinterpret_cast<void*>(1);
    // For an interface the stream does not implement, the call clears the out pointer and takes no
    // reference.
    EXPECT_EQ(s->queryInterface(Vst::IAudioProcessor::iid.bytes, &out), kNoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(s->refCount(), 1u);
}

}  // namespace
}  // namespace zantrel::host
