// The manual lane's arithmetic on its own: loop length, slot of a position
// (against the plain formula in 128-bit arithmetic) and a slot value's note.

#include "plugins/pitch/manual_lane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "tests/support/numbers.h"

namespace zantrel {
namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
using test::kNaN;
using test::kInf;

// The slot of a position as the plain formula has it, without overflow.
int plainSlot(__int128 position, int64_t length) {
    const __int128 q = ((position % length) + length) % length;
    return static_cast<int>(q * 32 / length);
}

TEST(ManualLane, LoopLengthIsEightSecondsOfTheStoredRate) {
    const struct {
        double rate;
        int64_t length;
    } rows[] = {
        {48000.0, 384000},      {44100.0, 352800},    {96000.0, 768000},   {22050.0, 176400},
        {48000.0625, 384001},   // 384000.5 rounds away from zero
        {8000.0, 64000},        // the stored rate, not the clamped one
        {0.0, 1},               {-48000.0, 1},        {0.0625, 1},         {0.1, 1},
        {kNaN, 1},              {kInf, 1},            {-kInf, 1},
        {137438953472.0, int64_t{1} << 40},           // exactly the longest loop
        {1.2e18, int64_t{1} << 40},                   // 8 * rate beyond int64
        {1e300, int64_t{1} << 40},
    };
    for (const auto& row : rows) EXPECT_EQ(ManualLane::loopLength(row.rate), row.length) << row.rate;
}

TEST(ManualLane, SlotsOfPositionsAt48kHz) {
    const struct {
        int64_t position;
        int slot;
    } rows[] = {{0, 0},      {11999, 0},  {12000, 1},  {383999, 31}, {384000, 0},    {384000 * 5 + 12000, 1},
                {-1, 31},    {-12000, 31}, {-12001, 30}, {-384000, 0}, {kMin, plainSlot(kMin, 384000)},
                {kMax, plainSlot(kMax, 384000)}};
    for (const auto& row : rows) EXPECT_EQ(ManualLane(48000.0, row.position).slotAt(0), row.slot) << row.position;
}

// Every real rate keeps the slots of the plain formula, wherever the block
// starts and however far into it the sample lies.
TEST(ManualLane, AgreesWithThePlainFormula) {
    std::mt19937_64 random(5);
    std::uniform_int_distribution<int64_t> anywhere(kMin, kMax);
    std::uniform_int_distribution<int64_t> near(-3'000'000, 3'000'000);
    for (double rate : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 8000.0, 12345.678, 1e6, 0.0}) {
        const int64_t length = ManualLane::loopLength(rate);
        for (int k = 0; k < 2000; ++k) {
            const int64_t start = k % 2 == 0 ? anywhere(random) : near(random);
            const ManualLane lane(rate, start);
            for (int32_t index : {0, 1, 511, 4095, 65535}) {
                ASSERT_EQ(lane.slotAt(index), plainSlot(static_cast<__int128>(start) + index, length))
                    << "rate " << rate << " start " << start << " index " << index;
            }
        }
    }
}

// A slot's remaining samples, as the block splits its runs by them: exactly
// the samples up to the first one with another slot.
TEST(ManualLane, SamplesInSlotReachTheNextSlot) {
    std::mt19937_64 random(9);
    std::uniform_int_distribution<int64_t> anywhere(kMin, kMax);
    for (double rate : {48000.0, 44100.0, 22050.0, 12345.678, 3.0, 1.0, 0.0}) {
        for (int k = 0; k < 40; ++k) {
            const ManualLane lane(rate, anywhere(random));
            for (int32_t index : {0, 1, 700}) {
                const int64_t run = lane.samplesInSlot(index);
                ASSERT_GE(run, 1);
                const int slot = lane.slotAt(index);
                int64_t same = 1;
                while (same < run + 1 && lane.slotAt(index + static_cast<int32_t>(same)) == slot) ++same;
                // A one-sample loop stays in slot 0 for ever: runs of one are
                // as good as any there.
                if (lane.length > 1) {
                    ASSERT_EQ(same, run) << "rate " << rate << " offset " << lane.offset;
                }
            }
        }
    }
}

// The rates that would overflow the plain formula stay in range (the
// sanitizer builds would stop on any overflow here).
TEST(ManualLane, AbsurdRatesAndPositionsStayInRange) {
    for (double rate : {kNaN, kInf, -kInf, 1e300, 2e18, -1.0}) {
        for (int64_t start : {kMin, kMin + 1, int64_t{-1}, int64_t{0}, kMax - 1, kMax}) {
            const ManualLane lane(rate, start);
            EXPECT_GE(lane.offset, 0);
            EXPECT_LT(lane.offset, lane.length);
            for (int32_t index : {0, 1, std::numeric_limits<int32_t>::max()}) {
                const int slot = lane.slotAt(index);
                EXPECT_GE(slot, 0);
                EXPECT_LE(slot, 31);
            }
        }
    }
    // A stored rate of 0: a one-sample loop, every sample in slot 0.
    const ManualLane zero(0.0, 123456789);
    for (int32_t index = 0; index < 100; ++index) EXPECT_EQ(zero.slotAt(index), 0);
}

TEST(ManualLane, SlotValueNotes) {
    const struct {
        double value;
        int note;
    } rows[] = {{0.0, -1},
                {0.001, -1},  // exactly the edge is Auto
                {std::nextafter(0.001, 1.0), 36},
                {0.0011, 36},
                {25.0 / 61.0, 60},
                {26.0 / 61.0, 61},
                {0.5, 66},  // 65.5 rounds away from zero
                {1.0, 96},
                {kNaN, -1}};
    for (const auto& row : rows) EXPECT_EQ(manualSlotNote(row.value), row.note) << row.value;
}

}  // namespace
}  // namespace zantrel
