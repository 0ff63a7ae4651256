// Every effect bundle and the pitch corrector render six seconds of speech
// while their controls (for the pitch corrector also its manual lane), Bypass
// and (for the vocoder) carrier notes move between blocks of changing sizes,
// with a new set-up at another rate half-way. The output samples and the meter
// changes must keep, bit for bit, the digest they had when they were recorded:
// work on speed may not change a single bit of what the host receives.
//
// A digest is re-recorded only for a deliberate change of the sound; the
// failure message prints the new value. Harmony's digest follows its pitch
// shifter and moves whenever that shifter is changed on purpose.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "plugins/pitch/pitch_params.h"
#include "tests/plugins/fx_support/control_moves.h"
#include "tests/plugins/fx_support/fx_bundle.h"
#include "tests/support/digest.h"
#include "tests/support/voice_sample.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using host::NoteOn;
using host::ParamPoint;

// Where the digests below were recorded: the spoken voice of Debian 12's
// espeak-ng and sox, and glibc 2.36 on a processor with fused multiply-add.
constexpr const char* kVoiceDigest = "2e28452b0b31cdb8";
constexpr const char* kMathLibraryDigest = "31ab581e426b07d8";

struct Expected {
    const char* bundle;
    const char* digest;
};

constexpr Expected kExpected[] = {
    {"ZantrelHarmony", "cbdd8c0c27214467"},
    {"ZantrelVocalEQ", "a04e1f01d685c659"},
    {"ZantrelAutoKey", "636eaa2ac6bc8a95"},
    {"ZantrelVocoder", "d409bdd03115e1b3"},
    {"ZantrelVocalCompressor", "4284f2f1d2f4cf06"},
    {"ZantrelDeEsser", "fe7775b0d6698380"},
    {"ZantrelRadioVoice", "f7de6e4786ef8389"},
    {"ZantrelAutoWah", "c981c9bb9f7f49dc"},
    {"ZantrelVocalReverb", "c45e7dc592f64382"},
    {"ZantrelRobotVox", "9aa50da9343d769d"},
    {"ZantrelPulseTremolo", "247d0f26f3cd18e4"},
    {"ZantrelPitchCorrector", "4d88c556a86ef649"},
};

void PrintTo(const Expected& e, std::ostream* os) { *os << e.bundle; }

// The parameters a bundle's moves pick from, and its Bypass.
struct Movable {
    std::vector<Vst::ParamID> controls;
    Vst::ParamID bypass;
};

Movable movableOf(const std::string& bundle) {
    Movable m;
    if (bundle == "ZantrelPitchCorrector") {
        for (uint32_t id = 0; id < kPitchParamCount; ++id) {
            if (pitchIsStoredId(id) && id != kPitchBypass) m.controls.push_back(id);
        }
        m.bypass = kPitchBypass;
        return m;
    }
    for (int32 id = 0; id < fxSpec(fxBuild(bundle).kind).count; ++id) m.controls.push_back(static_cast<Vst::ParamID>(id));
    m.bypass = 12;
    return m;
}

constexpr int32 kMaxBlock = 512;
constexpr int32 kBlockSizes[] = {256, 512, 1, 97, 256, 31, 128};

std::string renderDigest(const std::string& bundle, const Channels& voice) {
    BundleSession s = openSession(bundle, 48000.0, 2, kMaxBlock);
    if (!s) return "no session";
    const Movable movable = movableOf(bundle);
    const auto controls = static_cast<uint32_t>(movable.controls.size());
    ControlMoves moves;
    Digest digest;
    Channels out(2, std::vector<float>(kMaxBlock));
    bool bypass = false;
    const size_t frames = voice[0].size();
    size_t block = 0;
    for (size_t pos = 0; pos < frames; ++block) {
        if (block == 400) {  // about half-way: a new set-up at another rate
            s->stop();
            if (s->setupProcessing(44100.0, kMaxBlock) != kResultOk || !s->start()) return "second set-up refused";
        }
        const int32 n = static_cast<int32>(std::min<size_t>(kBlockSizes[block % std::size(kBlockSizes)], frames - pos));
        std::vector<ParamPoint> changes;
        for (int k = 0; k < 2; ++k) {
            if (moves.chance(3)) changes.push_back({movable.controls[moves.next() % controls], 0, moves.value()});
        }
        if (moves.chance(bypass ? 8 : 60)) {
            bypass = !bypass;
            changes.push_back({movable.bypass, 0, bypass ? 1.0 : 0.0});
        }
        std::vector<NoteOn> notes;
        if (moves.chance(40)) notes.push_back({0, static_cast<int16>(30 + moves.next() % 60)});

        const float* in[] = {voice[0].data() + pos, voice[1].data() + pos};
        float* o[] = {out[0].data(), out[1].data()};
        if (s->processBlock(in, o, n, changes, notes) != kResultOk) return "block refused";
        for (const auto& channel : out) digest.add(channel.data(), static_cast<size_t>(n) * sizeof(float));
        for (const ParamPoint& p : s->outputChanges()) {
            digest.addValue(p.id);
            digest.addValue(p.offset);
            digest.addValue(p.value);
        }
        pos += static_cast<size_t>(n);
    }
    return digest.hex();
}

class FxOutputDigest : public testing::TestWithParam<Expected> {};

TEST_P(FxOutputDigest, KeepsEveryBitOfTheRecordedOutput) {
    const std::vector<float>& voice = longVoiceSample(48000.0);
    Digest voiceDigest;
    voiceDigest.add(voice);
    if (voiceDigest.hex() != kVoiceDigest) {
        GTEST_SKIP() << "the spoken voice here (" << voiceDigest.hex() << ") is not the recorded one";
    }
    if (mathLibraryDigest() != kMathLibraryDigest) {
        GTEST_SKIP() << "this maths library rounds differently (" << mathLibraryDigest()
                     << ") from the one the digests were recorded with";
    }
    const Expected& e = GetParam();
    EXPECT_EQ(renderDigest(e.bundle, stereoOf(voice)), e.digest) << e.bundle;
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, FxOutputDigest, testing::ValuesIn(kExpected),
                         [](const auto& info) { return std::string(info.param.bundle); });

}  // namespace
}  // namespace zantrel::test
