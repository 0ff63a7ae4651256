// The harmony voices' pitch shifter, through the built bundle in our host:
// on a steady tone each voice is one clean line on its note at every rate,
// and on a spoken voice the taps' splices and span changes do not click.
// Width 100 and Mix 100 put voice A alone on the left and voice B alone on
// the right.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dsp/fx_engine.h"
#include "dsp/fx_kind.h"
#include "tests/plugins/fx_support/fx_bundle.h"
#include "tests/support/engine_run.h"
#include "tests/support/notes.h"
#include "tests/support/signals.h"
#include "tests/support/spectrum.h"
#include "tests/support/voice_sample.h"

namespace zantrel::test {
namespace {

using host::ParamPoint;

enum Row { kKey, kScale, kVoiceA, kVoiceB, kLevelA, kLevelB, kWidth, kMix };

// C major, the voices at the given steps, at full level, apart and all wet.
FxControls harmonyControls(int stepsA, int stepsB) {
    FxControls c = defaultControls(FxKind::harmony);
    c[kKey] = 0;
    c[kScale] = 1;
    c[kVoiceA] = stepsA;
    c[kVoiceB] = stepsB;
    c[kLevelA] = 0;
    c[kLevelB] = 0;
    c[kWidth] = 100;
    c[kMix] = 100;
    return c;
}

std::vector<ParamPoint> pointsFor(const FxControls& plain) {
    const FxSpec& spec = fxSpec(FxKind::harmony);
    std::vector<ParamPoint> points;
    for (int row = 0; row < spec.count; ++row) {
        const auto r = static_cast<size_t>(row);
        points.push_back({static_cast<Steinberg::Vst::ParamID>(row), 0, fxNormalize(spec.controls[r], plain[r])});
    }
    return points;
}

Channels renderHarmony(double rate, const std::vector<float>& mono, const FxControls& controls) {
    FxSession s = openFx(fxBuild(FxKind::harmony), rate, 2, 4096);
    if (!s) return {};
    return render(*s.plugin, {mono, mono}, 4096, pointsFor(controls));
}

// ---- Tuning on steady tones ----

constexpr double kSettleSeconds = 0.3;
constexpr double kMeasureSeconds = 0.25;
constexpr double kInTuneCents = 3.0;
constexpr double kCleanDb = 30.0;  // every other line at least this far below
constexpr double kNeighbourhoodHz = 150.0;

// The note `steps` steps of C major from a note of C major.
int cMajorStep(int note, int steps) {
    static constexpr std::array<int, 7> degrees = {0, 2, 4, 5, 7, 9, 11};
    int degree = 0;
    while (degrees[static_cast<size_t>(degree)] != note % 12) ++degree;
    const int index = 7 * (note / 12) + degree + steps;
    return 12 * (index / 7) + degrees[static_cast<size_t>(index % 7)];
}

// A steady sine sung off its note; the harmony takes the nearest note of C
// major as the sung one.
struct Tone {
    double hz;
    int sungNote;
};
constexpr Tone k113{113.0, 45};  // A2, 46 cents sharp
constexpr Tone k205{205.0, 55};  // G3, 78 cents sharp
constexpr Tone k225{225.0, 57};  // A3, 39 cents sharp
constexpr Tone k405{405.0, 67};  // G4, 57 cents sharp
constexpr Tone k640{640.0, 76};  // E5, 51 cents flat

// Tones whose period fits twice in the shifter's widest sweep (2046
// samples), from a low male voice to a soprano; at 192 kHz that leaves out
// voices below about 188 Hz.
struct RateTable {
    double rate;
    std::vector<Tone> tones;
};
void PrintTo(const RateTable& t, std::ostream* os) { *os << t.rate << " Hz"; }

// Voice A and voice B steps of each run; together every interval from -7 to +7.
constexpr std::array<std::array<int, 2>, 8> kIntervals = {
    {{-7, 7}, {-6, 6}, {-5, 5}, {-4, 4}, {-3, 3}, {-2, 2}, {-1, 1}, {0, 2}}};

class HarmonyShifter : public testing::TestWithParam<RateTable> {};

TEST_P(HarmonyShifter, EachVoiceIsOneCleanLineOnItsNote) {
    const RateTable& table = GetParam();
    const double rate = table.rate;
    const int begin = static_cast<int>(kSettleSeconds * rate);
    const int end = begin + static_cast<int>(kMeasureSeconds * rate);
    for (size_t run = 0; run < kIntervals.size(); ++run) {
        const Tone& tone = table.tones[run % table.tones.size()];
        const Channels out = renderHarmony(rate, sine(tone.hz, rate, end, 0.5),
                                           harmonyControls(kIntervals[run][0], kIntervals[run][1]));
        ASSERT_EQ(out.size(), 2u);
        for (size_t voice = 0; voice < 2; ++voice) {
            const int steps = kIntervals[run][voice];
            const double noteHz = hzOfNote(cMajorStep(tone.sungNote, steps));
            const WindowedStretch stretch(out[voice], rate, begin, end);
            const SpectralLine line = stretch.strongestLine(noteHz * std::sqrt(0.5), noteHz * std::sqrt(2.0));
            const SpectralLine next = stretch.strongestNeighbour(line, kNeighbourhoodHz);
            const std::string what = "input " + std::to_string(tone.hz) + " Hz, voice " + "AB"[voice] + " at " +
                                     std::to_string(steps) + " steps, note " + std::to_string(noteHz) + " Hz";
            EXPECT_NEAR(centsBetween(line.hz, noteHz), 0.0, kInTuneCents) << what << ": line at " << line.hz << " Hz";
            EXPECT_LT(next.db, line.db - kCleanDb)
                << what << ": a line at " << next.hz << " Hz, " << line.db - next.db << " dB under " << line.hz;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRate, HarmonyShifter,
                         testing::Values(RateTable{22050, {k113, k225, k405, k640}},
                                         RateTable{44100, {k225, k640, k113, k405}},
                                         RateTable{48000, {k405, k113, k640, k225}},
                                         RateTable{96000, {k113, k225, k405, k640}},
                                         RateTable{192000, {k205, k405, k225, k640}}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.rate)); });

// ---- Voices too low to shift ----

// Below about 94 Hz at 96 kHz and 188 Hz at 192 kHz two periods do not fit
// the widest sweep; there the voices fall silent rather than sing a wrong
// note, while the dry voice still plays. They come back when the voice rises.
constexpr double kSilentDb = 40.0;

TEST(HarmonyLowVoices, FallSilentWhereTwoPeriodsDoNotFit) {
    struct Case {
        double rate;
        double lowHz;   // too low
        Tone fitting;   // high enough
    };
    for (const Case& c : {Case{96000, 80.0, k113}, Case{192000, 150.0, k205}}) {
        const int part = static_cast<int>(0.8 * c.rate);
        std::vector<float> in = sine(c.lowHz, c.rate, part, 0.5);
        const std::vector<float> rising = sine(c.fitting.hz, c.rate, part, 0.5);
        in.insert(in.end(), rising.begin(), rising.end());
        const Channels out = renderHarmony(c.rate, in, harmonyControls(2, -3));
        ASSERT_EQ(out.size(), 2u);
        const int begin = static_cast<int>(0.3 * c.rate);
        const double inputDb = rmsDb(in, begin, part);
        for (size_t voice = 0; voice < 2; ++voice) {
            const std::string what = std::to_string(c.lowHz) + " Hz at " + std::to_string(c.rate) + ", voice " + "AB"[voice];
            EXPECT_LT(rmsDb(out[voice], begin, part), inputDb - kSilentDb) << what;
            const double backDb = rmsDb(out[voice], part + begin, 2 * part);
            EXPECT_GT(backDb, rmsDb(in, part + begin, 2 * part) - 6.0) << what << ": back at " << c.fitting.hz << " Hz";
        }
    }
}

// ---- Splices on a voice ----

// Frames at which a voice's shifter splices: a tap wraps (the sweep phase
// passes 0 or 1/2) or the span changes. Found by running the same engine the
// bundle holds alongside it.
struct Splices {
    std::vector<int> at[2];
    int spanChanges = 0;
};

Splices splicesOf(double rate, const std::vector<float>& mono, const FxControls& controls) {
    auto engine = std::make_unique<FxEngine>(FxKind::harmony);
    engine->controls = controls;
    engine->reset(rate);
    Splices s;
    const PitchCorrector* voices[2] = {&engine->harmony.voiceA, &engine->harmony.voiceB};
    double phase[2] = {0.0, 0.0};
    double span[2] = {voices[0]->sweepSamples, voices[1]->sweepSamples};
    for (size_t n = 0; n < mono.size(); ++n) {
        engine->process(mono[n], mono[n], false);
        for (int v = 0; v < 2; ++v) {
            const double p = voices[v]->phase;
            const bool wrapped = p < phase[v] || (phase[v] < 0.5 && p >= 0.5);
            const bool respanned = voices[v]->sweepSamples != span[v];
            if (wrapped || respanned) s.at[v].push_back(static_cast<int>(n));
            s.spanChanges += respanned;
            phase[v] = p;
            span[v] = voices[v]->sweepSamples;
        }
    }
    return s;
}

class HarmonySplices : public testing::TestWithParam<double> {};

// At the harmony's own intervals (+2 and +4 steps) and an octave each way,
// on the spoken phrase.
TEST_P(HarmonySplices, NoStepLargerThanTheInputsAtSplicesOrSpanChanges) {
    const double rate = GetParam();
    const std::vector<float>& voice = voiceSample(rate);
    const double inputStep = largestStep(voice);
    for (const auto& [stepsA, stepsB] : {std::pair{2, 4}, std::pair{-7, 7}}) {
        const FxControls controls = harmonyControls(stepsA, stepsB);
        const Channels out = renderHarmony(rate, voice, controls);
        ASSERT_EQ(out.size(), 2u);
        const Splices splices = splicesOf(rate, voice, controls);
        EXPECT_GT(splices.spanChanges, 4) << "the span follows the voice";
        for (int v = 0; v < 2; ++v) {
            EXPECT_GE(splices.at[v].size(), 3u);
            for (int n : splices.at[v]) {
                const int from = std::max(n - 1, 0);
                const int to = std::min(n + 2, static_cast<int>(out[static_cast<size_t>(v)].size()));
                const double step = largestStep(out[static_cast<size_t>(v)], from, to);
                ASSERT_LE(step, inputStep) << "voice " << "AB"[v] << " at " << (v ? stepsB : stepsA) << " steps, frame "
                                           << n << "; the input's largest step is " << inputStep;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SomeRates, HarmonySplices, testing::Values(22050.0, 44100.0, 48000.0, 96000.0),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)); });

}  // namespace
}  // namespace zantrel::test
