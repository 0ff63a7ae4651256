// The battery's state cases: every cut of a valid state, streams that
// misbehave, and thousands of random streams per bundle. A state is taken
// whole by both halves or refused by both with nothing changed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>

#include "tests/plugins/hostile/hostile_support.h"
#include "tests/support/sample_rate.h"

namespace zantrel::test::hostile_state_test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr int32 kBlock = 128;

std::string hex(const Bytes& bytes) {
    std::ostringstream out;
    for (uint8_t b : bytes) out << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(b);
    return out.str();
}

// A valid state of the row's layout holding distinct values, so a partial
// restore would show.
Bytes distinctState(const HostileRow& row) {
    std::vector<double> values;
    for (size_t i = 0; i < row.stateIds.size(); ++i) values.push_back(0.1 + 0.8 * static_cast<double>(i % 7) / 7.0);
    return rowState(row, values);
}

class HostileState : public testing::TestWithParam<HostileRow> {};

// Every cut of a valid state is short of its values: both halves refuse it,
// and neither the processor's state nor any controller value moves.
TEST_P(HostileState, EveryTruncationIsRefusedByBothHalves) {
    const HostileRow& row = GetParam();
    BundleSession s = startBundle(row, kRate, 2, kBlock);
    ASSERT_TRUE(s);
    const Bytes valid = distinctState(row);
    ASSERT_EQ(valid.size(), row.stateBytes);
    ASSERT_TRUE(s->restoreState(valid));
    const Settings before = settings(s);
    for (size_t length = 0; length < valid.size(); ++length) {
        const Bytes cut(valid.begin(), valid.begin() + static_cast<long>(length));
        EXPECT_EQ(s.setProcessorState(cut), kResultFalse) << length << " bytes";
        EXPECT_EQ(s.setControllerState(cut), kResultFalse) << length << " bytes";
        ASSERT_EQ(settings(s), before) << length << " bytes";
    }
}

// Null streams, versions no reader takes, and streams that read in small
// pieces, fail or lie about what they moved.
TEST_P(HostileState, MisbehavingStreamsAreRefusedOrTakenWhole) {
    const HostileRow& row = GetParam();
    BundleSession s = startBundle(row, kRate, 2, kBlock);
    ASSERT_TRUE(s);
    const Bytes valid = distinctState(row);
    const Settings before = settings(s);

    EXPECT_EQ(s->component()->setState(nullptr), kResultFalse);
    EXPECT_EQ(s->component()->getState(nullptr), kResultFalse);
    EXPECT_EQ(s->controller()->setComponentState(nullptr), kResultFalse);
    for (uint32_t version : {0u, row.stateVersion + 1, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        Bytes other = valid;
        std::memcpy(other.data(), &version, 4);
        EXPECT_EQ(s.setProcessorState(other), kResultFalse) << "version " << version;
        EXPECT_EQ(s.setControllerState(other), kResultFalse) << "version " << version;
    }
    EXPECT_EQ(settings(s), before);

    struct Sloppy {
        const char* name;
        int32 chunk;
        tresult result;
        int32 overReport;
    };
    for (const Sloppy& sloppy : {Sloppy{"OneBytePerRead", 1, kResultOk, 0}, Sloppy{"ThreeBytesPerRead", 3, kResultOk, 0},
                                 Sloppy{"EveryCallFails", 0, kResultFalse, 0},
                                 Sloppy{"ClaimsMoreThanItRead", 0, kResultOk, 1000},
                                 Sloppy{"ClaimsLessThanItRead", 0, kResultOk, -3}}) {
        SCOPED_TRACE(sloppy.name);
        auto toProcessor = host::make<HostileStream>(valid);
        auto toController = host::make<HostileStream>(valid);
        for (HostileStream* stream : {toProcessor.get(), toController.get()}) {
            stream->chunk = sloppy.chunk;
            stream->result = sloppy.result;
            stream->overReport = sloppy.overReport;
        }
        const Settings was = settings(s);
        const tresult processor = s->component()->setState(toProcessor.get());
        const tresult controller = s->controller()->setComponentState(toController.get());
        EXPECT_EQ(processor, controller);
        if (processor == kResultOk) {
            EXPECT_TRUE(wellFormedState(row, settings(s).state));
            EXPECT_TRUE(controllerFollowsState(row, s));
        } else {
            EXPECT_EQ(settings(s), was);
        }
    }

    // A host stream that takes fewer bytes than the state: a clear refusal.
    for (size_t limit = 0; limit < row.stateBytes; limit += 3) {
        auto stream = host::make<HostileStream>();
        stream->writeLimit = limit;
        EXPECT_EQ(s->component()->getState(stream.get()), kResultFalse) << limit;
        EXPECT_LE(stream->bytes().size(), limit);
    }
}

// Random streams, seeded: raw bytes, well-formed headers over odd values,
// and valid states with bits flipped. Both halves agree on each; an accepted
// stream is applied whole, a refused one changes nothing.
TEST_P(HostileState, RandomStreamsAreTakenWholeOrNotAtAll) {
    const HostileRow& row = GetParam();
    const int streams = hostileCount("ZANTREL_HOSTILE_STREAMS", 3000);
    std::mt19937_64 random = caseRandom(row, "RandomStreams");
    BundleSession s = startBundle(row, kRate, 2, kBlock);
    ASSERT_TRUE(s);
    const Bytes valid = distinctState(row);
    const Channels voice = hostileVoice(kRate, kBlock, 21);
    const double odd[] = {0.0,
                          1.0,
                          -0.0,
                          0.5,
                          -1e-300,
                          1.0000000000000002,
                          -1.0,
                          2.0,
                          1e308,
                          -1e308,
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::quiet_NaN(),
                          -std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int accepted = 0;
    for (int k = 0; k < streams; ++k) {
        Bytes bytes;
        switch (kind(random)) {
            case 0: {  // raw bytes of any length, now and then with the version in front
                bytes.resize(std::uniform_int_distribution<size_t>(0, 2 * row.stateBytes)(random));
                for (uint8_t& b : bytes) b = static_cast<uint8_t>(byte(random));
                if (bytes.size() >= 4 && k % 2 == 0) std::memcpy(bytes.data(), &row.stateVersion, 4);
                break;
            }
            case 1:
            case 2: {  // the row's layout over odd values, cut or extended
                std::vector<double> values;
                for (size_t i = 0; i < row.stateIds.size(); ++i) {
                    values.push_back(k % 3 == 0 ? unit(random)
                                                : odd[std::uniform_int_distribution<size_t>(0, std::size(odd) - 1)(random)]);
                }
                bytes = rowState(row, values);
                const int change = std::uniform_int_distribution<int>(-12, 12)(random);
                if (change < 0) {
                    bytes.resize(bytes.size() - std::min<size_t>(bytes.size(), static_cast<size_t>(-change)));
                } else {
                    for (int i = 0; i < change; ++i) bytes.push_back(static_cast<uint8_t>(byte(random)));
                }
                break;
            }
            default: {  // a valid state with a few bits flipped
                bytes = valid;
                const int flips = std::uniform_int_distribution<int>(1, 4)(random);
                for (int i = 0; i < flips; ++i) {
                    const size_t at = std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(random);
                    bytes[at] ^= static_cast<uint8_t>(1u << std::uniform_int_distribution<int>(0, 7)(random));
                }
                break;
            }
        }

        const Settings before = settings(s);
        const tresult processor = s.setProcessorState(bytes);
        const tresult controller = s.setControllerState(bytes);
        const Settings after = settings(s);
        SCOPED_TRACE(testing::Message() << "stream " << k << " of " << replayHint() << ": " << hex(bytes));
        ASSERT_EQ(processor, controller);

        // The current version with every value there and finite must be taken;
        // a version the row does not read must not.
        uint32_t version = 0;
        if (bytes.size() >= 4) std::memcpy(&version, bytes.data(), 4);
        bool whole = bytes.size() >= 4 + 8 * row.stateIds.size();
        for (size_t i = 0; whole && i < row.stateIds.size(); ++i) {
            double v = 0.0;
            std::memcpy(&v, bytes.data() + 4 + 8 * i, 8);
            whole = std::isfinite(v);
        }
        const bool known = bytes.size() >= 4 && std::find(row.acceptedVersions.begin(), row.acceptedVersions.end(),
                                                           version) != row.acceptedVersions.end();
        if (!known) {
            ASSERT_EQ(processor, kResultFalse);
        }
        if (version == row.stateVersion && whole) {
            ASSERT_EQ(processor, kResultOk);
        }

        if (processor != kResultOk) {
            ASSERT_EQ(after, before);
            continue;
        }
        ++accepted;
        ASSERT_TRUE(wellFormedState(row, after.state));
        ASSERT_TRUE(controllerFollowsState(row, s));
        if (version == row.stateVersion) {
            for (size_t i = 0; i < row.stateIds.size(); ++i) {
                double v = 0.0;
                std::memcpy(&v, bytes.data() + 4 + 8 * i, 8);
                ASSERT_EQ(storedValue(row, after.state, row.stateIds[i]), std::clamp(v, 0.0, 1.0)) << i;
            }
        }
        if (accepted % 50 == 0) {
            ASSERT_TRUE(renderSane(row, *s.plugin, voice, kBlock));
        }
    }
    // The mix must exercise both answers.
    EXPECT_GT(accepted, streams / 10);
    EXPECT_LT(accepted, streams);
}

INSTANTIATE_TEST_SUITE_P(EveryBundle, HostileState, testing::ValuesIn(kHostileRows), rowName);

}  // namespace
}  // namespace zantrel::test::hostile_state_test
