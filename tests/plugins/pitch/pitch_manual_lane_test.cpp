// The manual lane through the bundle: with Manual pitch on, a steady tone is
// tuned to each slot's note at the project positions the host's transport
// gives (started mid-lane, before zero, looping, or with no context at all),
// and the playhead meter follows the transport block by block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "tests/plugins/pitch_support/pitch_bundle.h"
#include "tests/support/sample_rate.h"
#include "tests/support/signals.h"

namespace zantrel::test::pitch_manual_lane_test {
namespace {

using host::ParamPoint;
using host::Transport;

constexpr int64_t kSlot = 12000;      // 8 s / 32 at 48 kHz
constexpr int64_t kLoop = 32 * kSlot;
constexpr int32_t kBlock = 1013;      // prime, so block ends fall all over the slots
constexpr uint32_t kManualPitch = 29, kFirstSlot = 30, kPlayhead = 62;
constexpr double kSungNote = 57.0;    // A3, 220 Hz

int slotOf(int64_t position) { return static_cast<int>((((position % kLoop) + kLoop) % kLoop) / kSlot); }
// Neighbouring slots never share a note: G3, A3, B3, C4, D4, round and round.
int noteOfSlot(int slot) { return 55 + 2 * (slot % 5) - (slot % 5 >= 3 ? 1 : 0); }

struct LaneCase {
    const char* name;
    Transport transport;
    bool manual = true;
};

void PrintTo(const LaneCase& c, std::ostream* os) { *os << c.name; }

const LaneCase kLaneCases[] = {
    {"StartsMidLane", {true, 10 * kSlot + 3000, 0, 0}},
    {"StartsBeforeZero", {true, -2 * kSlot - 5000, 0, 0}},
    {"LoopsOverTwoSlots", {true, 5 * kSlot + 6000, 5 * kSlot, 7 * kSlot}},
    {"WithoutContextCountsFromTheStart", {false, 0, 0, 0}},
    {"PlayheadMovesWithManualPitchOff", {true, 31 * kSlot + 100, 0, 0}, false},
};

class PitchManualLane : public testing::TestWithParam<LaneCase> {};

TEST_P(PitchManualLane, TunesEachSlotAndShowsThePlayhead) {
    const LaneCase& c = GetParam();
    constexpr int frames = static_cast<int>(1.2 * kRate);
    BundleSession s = createPitch();
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->setMainChannels(1));
    ASSERT_EQ(s->setupProcessing(kRate, kBlock), Steinberg::kResultOk);
    s->setTransport(c.transport);
    ASSERT_TRUE(s->start());

    std::vector<ParamPoint> settings = {{3, 0, 0.0}, {2, 0, 0.0}, {kManualPitch, 0, c.manual ? 1.0 : 0.0}};
    for (int slot = 0; slot < 32; ++slot) settings.push_back({kFirstSlot + static_cast<uint32_t>(slot), 0, slotValue(noteOfSlot(slot))});
    const std::vector<float> in = harmonicTone(hzOfNote(kSungNote), kRate, frames);
    std::vector<float> out(static_cast<size_t>(frames));
    std::vector<int64_t> positions(static_cast<size_t>(frames));

    int64_t ownClock = 0;  // what the processor counts without a context
    double lastSent = 0.0;
    int meterPoints = 0;
    for (int pos = 0; pos < frames;) {
        const Transport& t = s->transport();
        int32_t n = std::min(kBlock, frames - pos);
        const int64_t start = t.context ? s->position() : ownClock;
        if (t.loops() && start < t.loopEnd) n = static_cast<int32_t>(std::min<int64_t>(n, t.loopEnd - start));
        const float* ins[] = {in.data() + pos};
        float* outs[] = {out.data() + pos};
        ASSERT_EQ(s->processBlock(ins, outs, n, pos == 0 ? settings : std::vector<ParamPoint>{}), Steinberg::kResultOk);
        for (int32_t i = 0; i < n; ++i) positions[static_cast<size_t>(pos + i)] = start + i;
        ownClock += n;
        pos += n;

        const double playhead = (slotOf(start + n - 1) + 0.5) / 32.0;
        std::optional<double> sent;
        for (const ParamPoint& p : s->outputChanges()) {
            if (p.id == kPlayhead) sent = p.value;
        }
        if (std::fabs(playhead - lastSent) >= 0.002) {
            ASSERT_TRUE(sent) << "block at " << start << " of " << n;
            EXPECT_EQ(*sent, playhead) << "block at " << start << " of " << n;
            lastSent = playhead;
            ++meterPoints;
        } else {
            EXPECT_FALSE(sent) << "block at " << start << " of " << n;
        }
    }
    EXPECT_GE(meterPoints, 4);

    // Each stretch of output within one slot, once the ratio has had time to
    // follow: 75 ms after the slot begins up to 12 ms before it ends.
    int measured = 0;
    for (int a = 0; a < frames;) {
        int b = a;
        while (b < frames && slotOf(positions[static_cast<size_t>(b)]) == slotOf(positions[static_cast<size_t>(a)])) ++b;
        const int from = a + static_cast<int>(0.3 * kSlot);
        const int to = b - static_cast<int>(0.05 * kSlot);
        if (to - from >= static_cast<int>(0.3 * kSlot)) {
            const int slot = slotOf(positions[static_cast<size_t>(a)]);
            const double expected = hzOfNote(c.manual ? noteOfSlot(slot) : kSungNote);
            const double hz = estimatePitchHz(out, kRate, from, to, 0.8 * expected, 1.25 * expected);
            // Shifts of up to five semitones land in tune; a neighbouring slot
            // is at least 100 cents away.
            EXPECT_NEAR(centsBetween(hz, expected), 0.0, 3.0)
                << "slot " << slot << " at output " << from << ".." << to << ": measured " << hz << " Hz";
            ++measured;
        }
        a = b;
    }
    EXPECT_GE(measured, 3);
}

INSTANTIATE_TEST_SUITE_P(Transports, PitchManualLane, testing::ValuesIn(kLaneCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zantrel::test::pitch_manual_lane_test
