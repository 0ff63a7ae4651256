// The battery's audio cases: blocks of every size, samples no voice holds,
// bus offers of every shape and buffers that do not match the buses.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "tests/plugins/hostile/hostile_support.h"
#include "tests/support/sample_rate.h"
#include "tests/support/signals.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr int32 kMaxBlock = 8192;
constexpr float kUntouched = 9.0f;  // outside -8..8, so a write shows

bool untouched(const std::vector<float>& channel) {
    for (float x : channel) {
        if (x != kUntouched) return false;
    }
    return true;
}

// --- Block sizes -----------------------------------------------------------

class HostileBlockSizes : public testing::TestWithParam<HostileRow> {};

// Zero frames take nothing but parameter changes; a prime or a single frame
// processes like any other; blocks beyond the set-up maximum (which the host
// promised not to send) are processed all the same.
TEST_P(HostileBlockSizes, EverySizeGivesSaneOutput) {
    const HostileRow& row = GetParam();
    const int32 sizes[] = {0, 1, 2, 7, 509, 1021, 8191, kMaxBlock, kMaxBlock + 1, 65536};
    for (int32 channels : {2, 1}) {
        SCOPED_TRACE(channels == 2 ? "stereo" : "mono");
        BundleSession s = startBundle(row, kRate, channels, kMaxBlock);
        ASSERT_TRUE(s);
        const Channels voice = hostileVoice(kRate, 65536, 3);
        for (int32 size : sizes) {
            SCOPED_TRACE(testing::Message() << size << " frames");
            std::vector<float> inL(voice[0].begin(), voice[0].begin() + size);
            std::vector<float> inR(voice[1].begin(), voice[1].begin() + size);
            Channels out(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(size) + 16, kUntouched));
            std::vector<float*> outs;
            for (auto& c : out) outs.push_back(c.data());
            RawBlock block = rawBlock(channels == 2 ? std::vector<float*>{inL.data(), inR.data()}
                                                    : std::vector<float*>{inL.data()},
                                      outs, size);
            ASSERT_EQ(processRaw(*s.plugin, block), kResultOk);
            ASSERT_TRUE(saneMeters(row, block.outputChanges));
            for (auto& c : out) {
                ASSERT_TRUE(saneSamples(c.data(), size));
                // Nothing written past the block.
                ASSERT_TRUE(std::all_of(c.begin() + size, c.end(), [](float x) { return x == kUntouched; }));
            }
            if (size == 0) {
                EXPECT_EQ(block.silenceFlags, 0xDEADu);
                EXPECT_TRUE(block.outputChanges.empty());
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBundle, HostileBlockSizes, testing::ValuesIn(kHostileRows), rowName);

// --- Samples no voice holds ---------------------------------------------------

struct Garbage {
    const char* name;
    float value;
    bool bypassed;  // the garbage arrives while the plug-in is bypassed
};

const Garbage kGarbage[] = {
    {"NaN", std::numeric_limits<float>::quiet_NaN(), false},
    {"PlusInfinity", std::numeric_limits<float>::infinity(), false},
    {"MinusInfinity", -std::numeric_limits<float>::infinity(), false},
    {"Huge", 1e30f, false},
    {"MinusHuge", -1e30f, false},
    {"FloatMax", FLT_MAX, false},
    {"Denormal", 1e-42f, false},
    {"FullScaleSquare", 8.0f, false},
    {"NaNWhileBypassed", std::numeric_limits<float>::quiet_NaN(), true},
    {"HugeWhileBypassed", 1e30f, true},
};

class HostileSamples : public testing::TestWithParam<HostileRow> {};

// A stretch of garbage (whole blocks of it, then single bad samples among
// voice) must leave no trace that outlives it: the voice that follows sounds
// about as loud as on a plug-in that never heard the garbage.
TEST_P(HostileSamples, GarbageThenVoiceLeavesNoPoisonedState) {
    const HostileRow& row = GetParam();
    constexpr int32 kBlock = 480;
    const int lead = 12000;
    const int bad = 4800;
    const int after = 48000;
    const int judged = 12000;  // the last quarter second of the voice after
    const Channels voice = hostileVoice(kRate, lead + bad + after, 11);
    const Channels tail = [&] {
        Channels t(2);
        for (size_t c = 0; c < 2; ++c) t[c].assign(voice[c].end() - after, voice[c].end());
        return t;
    }();

    BundleSession fresh = startBundle(row, kRate, 2, kBlock);
    ASSERT_TRUE(fresh);
    Channels reference;
    ASSERT_TRUE(renderSane(row, *fresh.plugin, tail, kBlock, {}, &reference));
    const double referenceDb = rmsDb(reference[0], after - judged, after);

    for (const Garbage& g : kGarbage) {
        SCOPED_TRACE(g.name);
        Channels in = voice;
        for (size_t c = 0; c < 2; ++c) {
            for (int i = lead; i < lead + bad; ++i) {
                // Whole blocks of garbage first, then one bad sample in seven.
                const bool hit = i < lead + bad / 2 || (i - lead) % 7 == 0;
                if (hit) in[c][static_cast<size_t>(i)] = (i % 2 == 0 ? g.value : -g.value);
            }
        }
        BundleSession s = startBundle(row, kRate, 2, kBlock);
        ASSERT_TRUE(s);
        Channels head(2);
        for (size_t c = 0; c < 2; ++c) head[c].assign(in[c].begin(), in[c].end() - after);
        const std::vector<host::ParamPoint> bypass = {{row.bypassId, 0, g.bypassed ? 1.0 : 0.0}};
        const OutputRule rule = g.bypassed && row.bypassPassesRawInput ? OutputRule::rawInput : OutputRule::sane;
        ASSERT_TRUE(renderSane(row, *s.plugin, head, kBlock, bypass, nullptr, rule));
        Channels out;
        ASSERT_TRUE(renderSane(row, *s.plugin, tail, kBlock, {{row.bypassId, 0, 0.0}}, &out));
        if (referenceDb > -80.0) {
            EXPECT_NEAR(rmsDb(out[0], after - judged, after), referenceDb, 12.0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBundle, HostileSamples, testing::ValuesIn(kHostileRows), rowName);

// --- Bus offers -------------------------------------------------------------

class HostileBusOffers : public testing::TestWithParam<HostileRow> {};

// Every plug-in takes exactly one input and one output bus of one layout,
// mono or stereo; every other offer (other layouts, other counts, missing
// arrays) is refused and leaves the buses as they were. The plug-in then
// processes in whatever layout it holds.
TEST_P(HostileBusOffers, OnlyMatchingMonoOrStereoPairsAreTaken) {
    const HostileRow& row = GetParam();
    const SpeakerArrangement layouts[] = {SpeakerArr::kEmpty, SpeakerArr::kMono, SpeakerArr::kStereo,
                                          0x3F /* 5.1 */,     0x1,  /* left only */ 0x80003, ~SpeakerArrangement{0}};
    BundleSession s = startBundle(row, kRate, 2, 256);
    ASSERT_TRUE(s);
    s->stop();
    const Channels voice = hostileVoice(kRate, 256, 5);
    int32 held = 2;
    auto offer = [&](SpeakerArrangement* ins, int32 numIns, SpeakerArrangement* outs, int32 numOuts,
                     bool accepted) {
        SCOPED_TRACE(testing::Message() << numIns << " in, " << numOuts << " out, first in 0x" << std::hex
                                        << (ins != nullptr && numIns > 0 ? ins[0] : 0) << ", first out 0x"
                                        << (outs != nullptr && numOuts > 0 ? outs[0] : 0));
        const tresult answer = s->processor()->setBusArrangements(ins, numIns, outs, numOuts);
        if (accepted) {
            EXPECT_EQ(answer, kResultTrue);
            held = ins[0] == SpeakerArr::kMono ? 1 : 2;
        } else {
            EXPECT_EQ(answer, kResultFalse);
        }
        EXPECT_EQ(s->busChannels(kInput, 0), held);
        EXPECT_EQ(s->busChannels(kOutput, 0), held);
    };
    for (SpeakerArrangement in : layouts) {
        for (SpeakerArrangement out : layouts) {
            SpeakerArrangement ins[2] = {in, in};
            SpeakerArrangement outs[2] = {out, out};
            const bool fits = in == out && (in == SpeakerArr::kMono || in == SpeakerArr::kStereo);
            offer(ins, 1, outs, 1, fits);
            for (int32 numIns : {0, 2}) {
                for (int32 numOuts : {0, 1, 2}) offer(ins, numIns, outs, numOuts, false);
            }
        }
    }
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    offer(nullptr, 1, &stereo, 1, false);
    offer(&stereo, 1, nullptr, 1, false);
    offer(nullptr, 0, nullptr, 0, false);
    offer(&stereo, -1, &stereo, 1, false);
    offer(&stereo, 1, &stereo, -5, false);

    ASSERT_TRUE(s->start());
    Channels out;
    EXPECT_TRUE(renderSane(row, *s.plugin, voice, 256, {}, &out));
    EXPECT_EQ(out.size(), static_cast<size_t>(held));
}

INSTANTIATE_TEST_SUITE_P(EveryBundle, HostileBusOffers, testing::ValuesIn(kHostileRows), rowName);

// --- Buffers that do not match the buses --------------------------------------

struct BufferShape {
    const char* name;
    int32 inChannels;
    int32 outChannels;
    int nullIn = -1;   // this input channel pointer is null
    int nullOut = -1;  // this output channel pointer is null
    bool inArray = true;
    bool outArray = true;
    int32 sampleSize = kSample32;
};

const BufferShape kShapes[] = {
    {"Stereo", 2, 2},
    {"Mono", 1, 1},
    {"StereoInMonoOut", 2, 1},
    {"MonoInStereoOut", 1, 2},
    {"EightChannels", 8, 8},
    {"ThreeInFiveOut", 3, 5},
    {"NoInputChannels", 0, 2},
    {"NoOutputChannels", 2, 0},
    {"MissingInputChannel0", 2, 2, 0},
    {"MissingInputChannel1", 2, 2, 1},
    {"MissingMonoInput", 1, 1, 0},
    {"MissingOutputChannel0", 2, 2, -1, 0},
    {"MissingOutputChannel1", 2, 2, -1, 1},
    {"MissingThirdOutputChannel", 3, 3, -1, 2},
    {"NoInputArray", 2, 2, -1, -1, false},
    {"NoOutputArray", 2, 2, -1, -1, true, false},
    {"SixtyFourBit", 2, 2, -1, -1, true, true, kSample64},
    {"UnknownSampleSize", 2, 2, -1, -1, true, true, 7},
};

enum class Expect { processed, refused, skipped };

// What the battery expects, from the rules every plug-in shares and the
// row's answer to missing output channels.
Expect expected(const HostileRow& row, const BufferShape& b) {
    if (b.sampleSize != kSample32 || !b.inArray || !b.outArray) return Expect::refused;
    const int32 n = std::min(b.inChannels, b.outChannels);
    const bool missingOutput = n < 1 || b.nullOut == 0 || (n >= 2 && b.nullOut == 1);
    if (!missingOutput) return Expect::processed;
    return row.missingOutput == MissingOutput::skipped ? Expect::skipped : Expect::refused;
}

class HostileBuffers : public testing::TestWithParam<HostileRow> {};

// Each shape answers as the plug-in's rules say, writes only the channels it
// processes (at most two), changes no setting, and leaves the plug-in ready
// for the next regular block.
TEST_P(HostileBuffers, AnswerAsThePluginsRulesSayAndWriteOnlyTheirChannels) {
    const HostileRow& row = GetParam();
    constexpr int32 kFrames = 256;
    BundleSession s = startBundle(row, kRate, 2, kFrames);
    ASSERT_TRUE(s);
    const Bytes before = s->saveState().value_or(Bytes{});
    const Channels voice = hostileVoice(kRate, kFrames, 9);
    for (const BufferShape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        Channels in(static_cast<size_t>(shape.inChannels), voice[0]);
        Channels out(static_cast<size_t>(shape.outChannels), std::vector<float>(kFrames, kUntouched));
        std::vector<float*> ins;
        std::vector<float*> outs;
        for (size_t c = 0; c < in.size(); ++c) {
            ins.push_back(static_cast<int>(c) == shape.nullIn ? nullptr : in[c].data());
        }
        for (size_t c = 0; c < out.size(); ++c) {
            outs.push_back(static_cast<int>(c) == shape.nullOut ? nullptr : out[c].data());
        }
        RawBlock block = rawBlock(ins, outs, kFrames);
        block.inArray = shape.inArray;
        block.outArray = shape.outArray;
        block.sampleSize = shape.sampleSize;
        const tresult answer = processRaw(*s.plugin, block);

        const Expect want = expected(row, shape);
        const int32 n = std::min(shape.inChannels, shape.outChannels);
        const bool lateRefusal =
            row.missingOutput == MissingOutput::refusedAfterChannel0 && shape.nullOut == 1 && n >= 2;
        EXPECT_EQ(answer, want == Expect::refused ? kResultFalse : kResultOk);
        ASSERT_TRUE(saneMeters(row, block.outputChanges));
        for (size_t c = 0; c < out.size(); ++c) {
            const bool written = want != Expect::refused && static_cast<int32>(c) < std::min(n, 2) &&
                                 static_cast<int>(c) != shape.nullOut;
            if (written || (lateRefusal && c == 0)) {
                EXPECT_TRUE(saneSamples(out[c].data(), kFrames)) << "output channel " << c;
            } else {
                EXPECT_TRUE(untouched(out[c])) << "output channel " << c;
            }
        }
        if (want == Expect::refused) {
            EXPECT_EQ(block.silenceFlags, 0xDEADu);
            EXPECT_TRUE(block.outputChanges.empty());
        }
        EXPECT_EQ(s->saveState().value_or(Bytes{}), before);  // no block changes a setting by itself
        EXPECT_TRUE(renderSane(row, *s.plugin, voice, kFrames));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBundle, HostileBuffers, testing::ValuesIn(kHostileRows), rowName);

class HostileInPlace : public testing::TestWithParam<HostileRow> {};

// Hosts often hand the same buffers in and out; the plug-in must read each
// frame before it writes it, so the result matches separate buffers.
TEST_P(HostileInPlace, SharedBuffersSoundLikeSeparateOnes) {
    const HostileRow& row = GetParam();
    constexpr int32 kFrames = 512;
    const Channels voice = hostileVoice(kRate, kFrames * 8, 13);
    BundleSession separate = startBundle(row, kRate, 2, kFrames);
    BundleSession shared = startBundle(row, kRate, 2, kFrames);
    ASSERT_TRUE(separate && shared);
    Channels expectedOut;
    ASSERT_TRUE(renderSane(row, *separate.plugin, voice, kFrames, {}, &expectedOut));
    Channels buffers = voice;
    for (int32 pos = 0; pos < kFrames * 8; pos += kFrames) {
        std::vector<float*> io = {buffers[0].data() + pos, buffers[1].data() + pos};
        RawBlock block = rawBlock(io, io, kFrames);
        ASSERT_EQ(processRaw(*shared.plugin, block), kResultOk);
    }
    EXPECT_EQ(firstDifference(buffers, expectedOut), -1);
}

INSTANTIATE_TEST_SUITE_P(EveryBundle, HostileInPlace, testing::ValuesIn(kHostileRows), rowName);

}  // namespace
}  // namespace zantrel::test
