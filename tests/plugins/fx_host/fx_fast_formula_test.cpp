// The effects that run a faster formula than the library's (the compressor's
// and the de-esser's logarithm and power of ten, the radio voice's tanh, the
// robot vox's and the tremolo's sine, the pitch shifter's crossfade cosine in
// harmony and the pitch corrector) against the same effect run with the
// library calls: on six seconds of speech with the controls moving between
// blocks, and at the ends of every control's range, every output sample and
// the dynamics effects' gain reduction stay within a millionth (-120 dB) of
// the plain formula's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dsp/character.h"
#include "dsp/compressor.h"
#include "dsp/de_esser.h"
#include "dsp/harmony.h"
#include "dsp/pitch_corrector.h"
#include "dsp/fast_math.h"
#include "plugins/common/flush_to_zero.h"
#include "tests/plugins/fx_support/control_moves.h"
#include "tests/plugins/fx_support/fx_bundle.h"
#include "tests/support/engine_run.h"
#include "tests/support/sample_rate.h"
#include "tests/support/voice_sample.h"

namespace zantrel::test {
namespace {

constexpr double kBound = 1e-6;
constexpr double kSmallestNormalFloat = 1.1754943508222875e-38;  // below it the mode flushes

// One effect in both forms: a block with PlainMath, a block with FastMath.
struct Twin {
    FxKind kind;
    std::function<void(const StereoBlock&, const FxControls&)> plain;
    std::function<void(const StereoBlock&, const FxControls&)> fast;
    std::function<double()> plainMeter;  // the gain reduction, or 0
    std::function<double()> fastMeter;
};

struct Worst {
    double relative = 0.0;
    long where = -1;
    double plain = 0.0;
    double fast = 0.0;

    // Samples of plain whose size is at most this are held to it instead.
    double floor = kSmallestNormalFloat;

    void take(double p, double f, long at) {
        const double d = std::fabs(p - f);
        if (d <= floor && std::fabs(p) <= floor) return;
        const double r = d / std::fabs(p);
        if (!(r <= relative)) {
            relative = r;
            where = at;
            plain = p;
            fast = f;
        }
    }
};

// Plain controls from normalised values as the processor maps them.
FxControls plainControls(FxKind kind, const std::vector<double>& normalised) {
    const FxSpec& spec = fxSpec(kind);
    FxControls c{};
    for (int i = 0; i < spec.count; ++i) {
        const FxControl& row = spec.controls[static_cast<size_t>(i)];
        const double v = fxDenormalize(row, normalised[static_cast<size_t>(i)]);
        c[static_cast<size_t>(i)] = row.steps > 0 ? std::round(v) : v;
    }
    return c;
}

std::vector<double> defaultsNormalised(FxKind kind) {
    const FxSpec& spec = fxSpec(kind);
    std::vector<double> v;
    for (int i = 0; i < spec.count; ++i) {
        const FxControl& row = spec.controls[static_cast<size_t>(i)];
        v.push_back(fxNormalize(row, row.defaultValue));
    }
    return v;
}

// Runs both forms over the voice in 256-frame blocks; `move` may change the
// normalised controls before each block. Returns the worst relative
// difference of the samples and of the meter.
std::pair<Worst, Worst> compare(const Twin& twin, const std::vector<std::vector<float>>& voice,
                                std::vector<double> normalised,
                                const std::function<void(std::vector<double>&)>& move) {
    const ScopedFlushToZero flushToZero;  // as the processor runs them
    Worst samples;
    Worst meter;
    constexpr int kBlock = 256;
    std::vector<float> plainL(kBlock), plainR(kBlock), fastL(kBlock), fastR(kBlock);
    const size_t frames = voice[0].size();
    for (size_t pos = 0; pos + kBlock <= frames; pos += kBlock) {
        if (move) move(normalised);
        const FxControls c = plainControls(twin.kind, normalised);
        twin.plain(StereoBlock{voice[0].data() + pos, voice[1].data() + pos, plainL.data(), plainR.data(), kBlock}, c);
        twin.fast(StereoBlock{voice[0].data() + pos, voice[1].data() + pos, fastL.data(), fastR.data(), kBlock}, c);
        for (int i = 0; i < kBlock; ++i) {
            samples.take(plainL[i], fastL[i], static_cast<long>(pos) + i);
            samples.take(plainR[i], fastR[i], static_cast<long>(pos) + i);
        }
        meter.take(twin.plainMeter(), twin.fastMeter(), static_cast<long>(pos));
    }
    return {samples, meter};
}

class FastFormula : public testing::TestWithParam<FxKind> {
protected:
    // Fresh twins of the kind, reset for the rate.
    Twin twin() {
        compressors[0] = FxCompressor{};
        compressors[1] = FxCompressor{};
        deEssers[0] = FxDeEsser{};
        deEssers[1] = FxDeEsser{};
        characters[0] = FxCharacter{};
        characters[1] = FxCharacter{};
        for (int i = 0; i < 2; ++i) {
            compressors[i].reset(kRate);
            deEssers[i].reset(kRate);
            characters[i].reset(kRate);
            harmonies[i].reset(kRate);
        }
        const FxKind kind = GetParam();
        if (kind == FxKind::harmony) {
            return {kind, [this](auto& b, auto& c) { harmonies[0].processBlockWith<PlainMath>(b, c); },
                    [this](auto& b, auto& c) { harmonies[1].processBlockWith<FastMath>(b, c); },
                    [this] { return harmonies[0].voiceA.detectedFrequency; },
                    [this] { return harmonies[1].voiceA.detectedFrequency; }};
        }
        if (kind == FxKind::compressor) {
            return {kind, [this](auto& b, auto& c) { compressors[0].processBlockWith<PlainMath>(b, c); },
                    [this](auto& b, auto& c) { compressors[1].processBlockWith<FastMath>(b, c); },
                    [this] { return compressors[0].gainReduction; }, [this] { return compressors[1].gainReduction; }};
        }
        if (kind == FxKind::deEsser) {
            return {kind, [this](auto& b, auto& c) { deEssers[0].processBlockWith<PlainMath>(b, c); },
                    [this](auto& b, auto& c) { deEssers[1].processBlockWith<FastMath>(b, c); },
                    [this] { return deEssers[0].gainReduction; }, [this] { return deEssers[1].gainReduction; }};
        }
        return {kind, [this, kind](auto& b, auto& c) { characters[0].processBlockWith<PlainMath>(b, c, kind); },
                [this, kind](auto& b, auto& c) { characters[1].processBlockWith<FastMath>(b, c, kind); },
                [] { return 0.0; }, [] { return 0.0; }};
    }

    FxCompressor compressors[2];
    FxDeEsser deEssers[2];
    FxCharacter characters[2];
    FxHarmony harmonies[2];
};

std::string describe(const Worst& w) {
    char text[160];
    std::snprintf(text, sizeof text, "worst relative difference %.3g at frame %ld (plain %.9g, fast %.9g)", w.relative,
                  w.where, w.plain, w.fast);
    return text;
}

TEST_P(FastFormula, StaysWithinAMillionthOnSpeechWithMovingControls) {
    const auto voice = stereoOf(longVoiceSample(kRate));
    const int count = fxSpec(GetParam()).count;
    ControlMoves moves;
    const auto [samples, meter] = compare(twin(), voice, defaultsNormalised(GetParam()), [&](std::vector<double>& v) {
        if (moves.chance(3)) v[moves.next() % static_cast<uint32_t>(count)] = moves.value();
    });
    EXPECT_LE(samples.relative, kBound) << describe(samples);
    EXPECT_LE(meter.relative, kBound) << "gain reduction: " << describe(meter);
}

// Every control alone at each end of its range, then all of them at once.
TEST_P(FastFormula, StaysWithinAMillionthAtTheEndsOfEveryRange) {
    auto voice = stereoOf(longVoiceSample(kRate));
    for (auto& channel : voice) channel.resize(std::min<size_t>(channel.size(), 2 * 48000));
    const int count = fxSpec(GetParam()).count;
    for (int control = -1; control < count; ++control) {
        for (double end : {0.0, 1.0}) {
            std::vector<double> settings = defaultsNormalised(GetParam());
            if (control < 0) {
                std::fill(settings.begin(), settings.end(), end);
            } else {
                settings[static_cast<size_t>(control)] = end;
            }
            const auto [samples, meter] = compare(twin(), voice, settings, nullptr);
            EXPECT_LE(samples.relative, kBound) << "control " << control << " at " << end << ": " << describe(samples);
            EXPECT_LE(meter.relative, kBound) << "control " << control << " at " << end << ": " << describe(meter);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FastFormula,
                         testing::Values(FxKind::compressor, FxKind::deEsser, FxKind::radioVoice, FxKind::robotVox, FxKind::tremolo,
                                         FxKind::harmony),
                         [](const auto& info) {
                             std::string name = fxSpec(info.param).name;
                             name.erase(std::remove_if(name.begin(), name.end(),
                                                       [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) == 0; }),
                                        name.end());
                             return name;
                         });

// The pitch corrector's own settings at their extremes, one record for the
// whole voice each: its output with the fast cosine against the library's,
// for the left channel of the voice at 48 kHz.
TEST(FastFormulaPitchCorrector, StaysWithinAMillionthAtExtremeSettings) {
    const std::vector<float>& voice = longVoiceSample(kRate);
    struct Case {
        const char* name;
        void (*set)(PitchControls&);
    };
    const Case cases[] = {
        {"defaults", [](PitchControls&) {}},
        {"hard tune, fastest", [](PitchControls& c) { c.flexTune = 0.0; c.retuneSpeed = 0.0; }},
        {"full flex, slowest", [](PitchControls& c) { c.flexTune = 100.0; c.retuneSpeed = 100.0; }},
        {"full formant balance", [](PitchControls& c) { c.formantBalance = 100.0; c.flexTune = 0.0; }},
        {"vibrato doubled, humanized", [](PitchControls& c) { c.vibrato = 100.0; c.humanize = 100.0; }},
        {"vibrato removed", [](PitchControls& c) { c.vibrato = -100.0; }},
        {"octave up", [](PitchControls& c) { c.transpose = 12; c.formantBalance = 50.0; }},
        {"octave down", [](PitchControls& c) { c.transpose = -12; c.formantBalance = 50.0; }},
        {"manual low note", [](PitchControls& c) { c.manualNote = 36; c.flexTune = 0.0; }},
        {"A minor, half mix", [](PitchControls& c) { c.key = 9; c.scale = 2; c.mix = 0.5; }},
        {"bypass", [](PitchControls& c) { c.bypass = true; }},
    };
    const ScopedFlushToZero flushToZero;  // as the processor runs it
    for (const Case& k : cases) {
        PitchControls controls;
        k.set(controls);
        auto plain = std::make_unique<PitchCorrector>();
        auto fast = std::make_unique<PitchCorrector>();
        plain->reset(kRate);
        fast->reset(kRate);
        std::vector<float> plainOut(voice.size()), fastOut(voice.size());
        constexpr int kBlock = 256;
        for (size_t pos = 0; pos < voice.size(); pos += kBlock) {
            const int n = static_cast<int>(std::min<size_t>(kBlock, voice.size() - pos));
            plain->processBlockWith<PlainMath>(voice.data() + pos, plainOut.data() + pos, n, controls);
            fast->processBlockWith<FastMath>(voice.data() + pos, fastOut.data() + pos, n, controls);
        }
        // In the pauses the balance filter's decaying states leave samples
        // near 1e-25, where a last-bit difference of the cosine can tip one
        // of its thresholds; below 1e-12 (-240 dBFS) a sample is held to that
        // absolute level instead (every sample above 1e-9 comes out bit for bit).
        Worst worst;
        worst.floor = 1e-12;
        for (size_t i = 0; i < voice.size(); ++i) worst.take(plainOut[i], fastOut[i], static_cast<long>(i));
        EXPECT_LE(worst.relative, kBound) << k.name << ": " << describe(worst);
    }
}

}  // namespace
}  // namespace zantrel::test
