// The battery's parameter cases: values out of range or not finite, IDs the
// plug-in does not take, queues with thousands of points, lists with
// thousands of queues, and random settings from corner to corner.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tests/plugins/hostile/hostile_support.h"
#include "tests/support/numbers.h"
#include "tests/support/sample_rate.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::ParamPoint;

constexpr int32 kBlock = 256;

// The IDs a host may automate: every listed parameter that is not read-only.
std::vector<ParamID> writableIds(const BundleSession& s) {
    std::vector<ParamID> ids;
    for (const host::ParameterDescription& p : s->parameters()) {
        if ((p.flags & ParameterInfo::kIsReadOnly) == 0) ids.push_back(p.id);
    }
    return ids;
}

// One block that carries `changes` through the given list, with voice.
tresult processWith(const BundleSession& s, IParameterChanges* changes, const Channels& voice, RawBlock* seen = nullptr) {
    Channels in = voice;
    Channels out(2, std::vector<float>(kBlock));
    ProcessData data;
    AudioBusBuffers inBus;
    AudioBusBuffers outBus;
    float* ins[2] = {in[0].data(), in[1].data()};
    float* outs[2] = {out[0].data(), out[1].data()};
    inBus.numChannels = 2;
    inBus.channelBuffers32 = ins;
    outBus.numChannels = 2;
    outBus.channelBuffers32 = outs;
    auto outputChanges = host::make<host::ParameterChanges>();
    data.numSamples = kBlock;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = changes;
    data.outputParameterChanges = outputChanges.get();
    const tresult r = s->processor()->process(data);
    if (seen != nullptr) {
        seen->outputChanges = outputChanges->points();
        seen->out = {outs[0], outs[1]};
    }
    EXPECT_TRUE(saneSamples(outs[0], kBlock));
    EXPECT_TRUE(saneSamples(outs[1], kBlock));
    return r;
}

class HostileParameters : public testing::TestWithParam<HostileRow> {};

// A finite value is clamped to 0..1 and stored; a value that is not finite is
// dropped. Either way no other stored value moves.
TEST_P(HostileParameters, ValuesOutOfRangeAreClampedAndNonFiniteOnesDropped) {
    const HostileRow& row = GetParam();
    const struct {
        double sent;
        double stored;  // NaN: the previous value stays
    } values[] = {{-1.0, 0.0},          {2.0, 1.0},   {-1e300, 0.0}, {1e300, 1.0},  {1.0000001, 1.0},
                  {1e-300, 1e-300},     {0.25, 0.25}, {kNaN, kNaN},  {kInf, kNaN}, {-kInf, kNaN}};
    BundleSession s = startBundle(row, kRate, 2, kBlock);
    ASSERT_TRUE(s);
    const Channels voice = hostileVoice(kRate, kBlock, 1);
    for (ParamID id : writableIds(s)) {
        for (const auto& v : values) {
            SCOPED_TRACE(testing::Message() << "ID " << id << " sent " << v.sent);
            const Bytes before = s->saveState().value_or(Bytes{});
            Channels out;
            ASSERT_TRUE(renderSane(row, *s.plugin, voice, kBlock, {{id, 0, v.sent}}, &out));
            const Bytes after = s->saveState().value_or(Bytes{});
            ASSERT_TRUE(wellFormedState(row, after));
            const double expectedValue = std::isnan(v.stored) ? storedValue(row, before, id) : v.stored;
            const double stored = storedValue(row, after, id);
            EXPECT_EQ(stored, expectedValue);
            for (ParamID other : row.stateIds) {
                if (other != id) {
                    ASSERT_EQ(storedValue(row, after, other), storedValue(row, before, other)) << other;
                }
            }
        }
    }
}

// IDs the processor does not take change nothing: read-only meters, IDs
// nobody listed, the largest IDs.
TEST_P(HostileParameters, UnknownAndReadOnlyIdsChangeNothing) {
    const HostileRow& row = GetParam();
    BundleSession s = startBundle(row, kRate, 2, kBlock);
    ASSERT_TRUE(s);
    const std::vector<ParamID> writable = writableIds(s);
    std::vector<ParamID> refused = row.meterIds;
    for (ParamID id = 0; id < 128; ++id) {
        if (std::find(writable.begin(), writable.end(), id) == writable.end()) refused.push_back(id);
    }
    for (ParamID id : {1000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu}) refused.push_back(id);
    const Channels voice = hostileVoice(kRate, kBlock, 2);
    const Bytes before = s->saveState().value_or(Bytes{});
    for (ParamID id : refused) {
        SCOPED_TRACE(testing::Message() << "ID " << id);
        ASSERT_TRUE(renderSane(row, *s.plugin, voice, kBlock, {{id, 0, 0.0}, {id, 5, 1.0}}));
        ASSERT_EQ(s->saveState().value_or(Bytes{}), before);
    }
}

// The last point of a queue decides, wherever the other points sit: points
// out of order, at repeated, negative or far-away offsets, ten thousand of
// them. A last point that cannot be read or is not finite changes nothing.
TEST_P(HostileParameters, ManyPointsPerQueueLeaveTheLastReadableOne) {
    const HostileRow& row = GetParam();
    std::mt19937_64 random = caseRandom(row, "ManyPointsPerQueue");
    BundleSession s = startBundle(row, kRate, 2, kBlock);
    ASSERT_TRUE(s);
    const Channels voice = hostileVoice(kRate, kBlock, 3);
    std::uniform_real_distribution<double> anyValue(-0.5, 1.5);
    std::uniform_int_distribution<int32> anyOffset(-100000, 100000);
    for (ParamID id : writableIds(s)) {
        for (int variant = 0; variant < 3; ++variant) {
            SCOPED_TRACE(testing::Message() << "ID " << id << ", variant " << variant << ", " << replayHint());
            std::vector<ParamPoint> points(10000);
            for (ParamPoint& p : points) p = {id, anyOffset(random), anyValue(random)};
            const Bytes before = s->saveState().value_or(Bytes{});
            double expectedValue = std::clamp(points.back().value, 0.0, 1.0);
            int32 unreadable = -1;
            if (variant == 1) {
                unreadable = static_cast<int32>(points.size()) - 1;
                expectedValue = storedValue(row, before, id);
            } else if (variant == 2) {
                points.back().value = kNaN;
                expectedValue = storedValue(row, before, id);
            }
            auto changes = host::make<RawChanges>();
            changes->add(new RawQueue(id, points, unreadable));
            ASSERT_EQ(processWith(s, changes.get(), voice), kResultOk);
            const Bytes after = s->saveState().value_or(Bytes{});
            EXPECT_EQ(storedValue(row, after, id), expectedValue);
        }
    }
}

// Ten thousand queues in one block, IDs repeated and unknown ones among them,
// null entries, and a count that claims more queues than there are: the last
// readable, finite point of the last queue of each ID decides.
TEST_P(HostileParameters, ThousandsOfQueuesInOneBlock) {
    const HostileRow& row = GetParam();
    std::mt19937_64 random = caseRandom(row, "ThousandsOfQueues");
    BundleSession s = startBundle(row, kRate, 2, kBlock);
    ASSERT_TRUE(s);
    const std::vector<ParamID> writable = writableIds(s);
    const Channels voice = hostileVoice(kRate, kBlock, 4);
    std::uniform_real_distribution<double> anyValue(-0.5, 1.5);
    std::uniform_int_distribution<ParamID> anyId(0, 200);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << replayHint());
        const Bytes before = s->saveState().value_or(Bytes{});
        std::vector<double> expectedValues;
        for (ParamID id : row.stateIds) expectedValues.push_back(storedValue(row, before, id));
        auto changes = host::make<RawChanges>();
        for (int q = 0; q < 10000; ++q) {
            if (q % 97 == 0) {
                changes->add(nullptr);
                continue;
            }
            const ParamID id = q % 3 == 0 ? writable[static_cast<size_t>(q) % writable.size()] : anyId(random);
            const double value = q % 11 == 0 ? kNaN : anyValue(random);
            changes->add(new RawQueue(id, {{id, q % kBlock, value}}));
            const bool taken = std::find(writable.begin(), writable.end(), id) != writable.end();
            const auto slot = std::find(row.stateIds.begin(), row.stateIds.end(), id);
            if (taken && std::isfinite(value) && slot != row.stateIds.end()) {
                expectedValues[static_cast<size_t>(slot - row.stateIds.begin())] = std::clamp(value, 0.0, 1.0);
            }
        }
        changes->claimExtra(round * 1000);
        RawBlock seen;
        ASSERT_EQ(processWith(s, changes.get(), voice, &seen), kResultOk);
        EXPECT_TRUE(saneMeters(row, seen.outputChanges));
        const Bytes after = s->saveState().value_or(Bytes{});
        for (size_t i = 0; i < row.stateIds.size(); ++i) {
            EXPECT_EQ(storedValue(row, after, row.stateIds[i]), expectedValues[i]) << "ID " << row.stateIds[i];
        }
    }
}

// Random settings, corners included, with the bypass switched at random:
// whatever the settings, the output stays finite within -8..8.
TEST_P(HostileParameters, RandomSettingsFromCornerToCorner) {
    const HostileRow& row = GetParam();
    std::mt19937_64 random = caseRandom(row, "RandomSettings");
    BundleSession s = startBundle(row, kRate, 2, kBlock);
    ASSERT_TRUE(s);
    const std::vector<ParamID> writable = writableIds(s);
    const Channels voice = hostileVoice(kRate, kBlock * 4, 5);
    std::uniform_int_distribution<int> corner(0, 3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int settingsCount = hostileCount("ZANTREL_HOSTILE_SETTINGS", 40);
    for (int k = 0; k < settingsCount; ++k) {
        std::vector<ParamPoint> changes;
        for (ParamID id : writable) {
            const int c = corner(random);
            changes.push_back({id, 0, c == 0 ? 0.0 : c == 1 ? 1.0 : unit(random)});
        }
        ASSERT_TRUE(renderSane(row, *s.plugin, voice, kBlock, changes)) << "setting " << k << ", " << replayHint();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBundle, HostileParameters, testing::ValuesIn(kHostileRows), rowName);

}  // namespace
}  // namespace zantrel::test
