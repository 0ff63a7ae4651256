// The meter step on its own: the dead band at its exact edge (values no
// rendered signal hits exactly) and the clamped ends of the mappings.

#include "plugins/fx/fx_meters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "host/parameter_changes.h"

namespace zantrel {
namespace {

using host::ParameterChanges;
using host::ParamPoint;

// One dead-band case on slot 2: the value the host last got, the fresh read-out, and whether a
// point must go out.
struct DeadBandRow {
    double cached;
    double value;
    bool sent;
};

TEST(FxSendMeters, DeadBandEdge) {
    // The largest double below kFxMeterDeadBand, so against a cached 0 the change is one
    // representable step short of the band.
    const double below = std::nextafter(kFxMeterDeadBand, 0.0);
    // The 0.300 rows probe the same edge away from zero, where subtracting two doubles carries
    // rounding; the last row shows an unchanged value sends nothing.
    const DeadBandRow rows[] = {
        {0.0, kFxMeterDeadBand, true},       // exactly the dead band
        {kFxMeterDeadBand, 0.0, true},       // falling by exactly the dead band
        {0.0, below, false},                 // one step short of it
        {0.300, 0.302, true},
        {0.300, 0.3019, false},
        {0.302, 0.300, true},
        {0.5, 0.5, false},
    };
    for (const DeadBandRow& row : rows) {
        // A fresh change list per row, so points() holds only what this one call added.
        auto changes = host::make<ParameterChanges>();
        FxMeterValues values{};
        FxMeterValues cache{};
        // Slot 2 is the compressor's only meter slot, as the slot table in the ordering test
        // confirms.
        values[2] = row.value;
        cache[2] = row.cached;
        fxSendMeters(FxKind::compressor, values, cache, changes.get());
        const std::vector<ParamPoint> points = changes->points();
        SCOPED_TRACE(testing::Message() << "cached " << row.cached << " value " << row.value);
        if (row.sent) {
            ASSERT_EQ(points.size(), 1u);
            EXPECT_EQ(points[0].id, kFxMeterBaseId + 2);
            EXPECT_EQ(points[0].offset, 0);
            // The value goes out unrounded and the cache takes that same value, so the next
            // comparison is against what the host last saw.
            EXPECT_EQ(points[0].value, row.value);
            EXPECT_EQ(cache[2], row.value);
        } else {
            EXPECT_TRUE(points.empty());
            // With nothing sent the cache keeps its old value, so drift below the band keeps
            // adding up until it crosses the edge.
            EXPECT_EQ(cache[2], row.cached);
        }
    }
}

TEST(FxSendMeters, WithoutOutputChangesTheCacheStillMoves) {
    FxMeterValues values{};
    FxMeterValues cache{};
    // A move from 0.300 to 0.302 sends in the test above, so only the missing change list differs
    // here; slot 2 is also the de-esser's single slot.
    values[2] = 0.302;
    cache[2] = 0.300;
    fxSendMeters(FxKind::deEsser, values, cache, nullptr);
    EXPECT_EQ(cache[2], 0.302);
}

TEST(FxSendMeters, OnlyTheKindsSlotsInAscendingOrder) {
    FxMeterValues values{};
    // Slot s holds 0.5 + 0.01·s (0.53 in slot 3), so each slot clears the zeroed cache by at least
    // 0.5 and a value taken from the wrong slot shows.
    for (size_t s = 0; s < values.size(); ++s) values[s] = 0.5 + 0.01 * static_cast<double>(s);
    // Per kind, the first meter slot and how many follow: harmony 2 to 4, auto-key all 14, vocoder
    // 0 to 11, the dynamics kinds slot 2 alone, the rest none.
    const struct {
        FxKind kind;
        uint32_t first;
        uint32_t count;
    } rows[] = {{FxKind::harmony, 2, 3},    {FxKind::autoKey, 0, 14},    {FxKind::vocoder, 0, 12},
                {FxKind::deEsser, 2, 1},    {FxKind::compressor, 2, 1},  {FxKind::reverb, 0, 0},
                {FxKind::equalizer, 0, 0},  {FxKind::tremolo, 0, 0}};
    for (const auto& row : rows) {
        auto changes = host::make<ParameterChanges>();
        FxMeterValues cache{};
        fxSendMeters(row.kind, values, cache, changes.get());
        const std::vector<ParamPoint> points = changes->points();
        SCOPED_TRACE(static_cast<int>(row.kind));
        ASSERT_EQ(points.size(), row.count);
        for (uint32_t i = 0; i < row.count; ++i) {
            // The i-th point must be slot first + i, which pins the ID mapping and the ascending
            // order together.
            EXPECT_EQ(points[i].id, kFxMeterBaseId + row.first + i);
            EXPECT_EQ(points[i].value, values[row.first + i]);
        }
    }
}

// A read-out gone NaN or infinite reaches the host as 0 or not at all, never
// as itself; values past the ends arrive clamped.
TEST(FxSendMeters, SendsOnlyFiniteValuesInTheUnitRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    FxMeterValues values{};
    // Traced against a zeroed cache: NaN and both infinities become 0 and send nothing, -0.5
    // clamps to 0, 0.5 goes as is, 1.5 becomes 1.0, slot 6 moves 0.4 to 0, and 0.25 goes.
    const double offered[14] = {nan, inf, -inf, 0.5, 1.5, -0.5, nan, 0.25, inf, 0.0, 0.0, 0.0, nan, -inf};
    std::copy(std::begin(offered), std::end(offered), values.begin());
    FxMeterValues cache{};
    cache[6] = 0.4;  // a NaN must move a cached value to 0, not leave NaN behind
    auto changes = host::make<ParameterChanges>();
    fxSendMeters(FxKind::autoKey, values, cache, changes.get());
    std::vector<ParamPoint> sent = changes->points();
    for (const ParamPoint& p : sent) {
        EXPECT_TRUE(std::isfinite(p.value)) << "ID " << p.id;
        EXPECT_GE(p.value, 0.0) << "ID " << p.id;
        EXPECT_LE(p.value, 1.0) << "ID " << p.id;
    }
    ASSERT_EQ(sent.size(), 4u);  // slots 3, 4, 6 and 7
    EXPECT_EQ(sent[0].id, kFxMeterBaseId + 3);
    EXPECT_EQ(sent[1].value, 1.0);   // 1.5 clamped
    EXPECT_EQ(sent[2].value, 0.0);   // slot 6: NaN against 0.4
    EXPECT_EQ(sent[3].value, 0.25);
    // No NaN or infinity may stay in the cache for later calls to compare against.
    for (double c : cache) EXPECT_TRUE(std::isfinite(c));
}

// Read-outs beyond what a rendered signal reaches: pitch above 1000 Hz, no
// note, negative reduction, reduction past 30 dB.
TEST(FxMeterValues, ClampsAtBothEnds) {
    auto engine = std::make_unique<FxEngine>(FxKind::harmony);
    // With 440 Hz giving 0.44 below, slot 2 reads hertz over 1000, and 1500 Hz clamps to 1.0.
    engine->harmony.voiceA.detectedFrequency = 1500.0;
    // Target note -1 gives 0 in slot 3; note 127 gives 1.0 in slot 4.
    engine->harmony.voiceA.targetNote = -1;
    engine->harmony.voiceB.targetNote = 127;
    FxMeterValues v = fxMeterValues(*engine);
    EXPECT_EQ(v[2], 1.0);
    EXPECT_EQ(v[3], 0.0);
    EXPECT_EQ(v[4], 1.0);
    engine->harmony.voiceA.detectedFrequency = 440.0;
    EXPECT_DOUBLE_EQ(fxMeterValues(*engine)[2], 0.44);

    // One engine is switched between the two kinds, and both gainReduction fields get each row's
    // value, so the kind alone decides what slot 2 reads.
    for (FxKind kind : {FxKind::compressor, FxKind::deEsser}) {
        engine->kind = kind;
        const struct {
            double db;
            double meter;
        } rows[] = {{-3.0, 0.0}, {0.0, 0.0}, {15.0, 0.5}, {30.0, 1.0}, {45.0, 1.0}};
        for (const auto& row : rows) {
            engine->compressor.gainReduction = row.db;
            engine->deEsser.gainReduction = row.db;
            EXPECT_DOUBLE_EQ(fxMeterValues(*engine)[2], row.meter) << row.db << " dB";
        }
    }

    engine->kind = FxKind::autoKey;
    // Slot 12 carries the key: -1 gives 0, and 23 gives 1.0.
    engine->autoKey.key = -1;
    EXPECT_EQ(fxMeterValues(*engine)[12], 0.0);
    engine->autoKey.key = 23;
    EXPECT_EQ(fxMeterValues(*engine)[12], 1.0);
}

}  // namespace
}  // namespace zantrel
