#include "dsp/pitch_corrector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "tests/support/notes.h"
#include "tests/support/signals.h"

namespace zantrel::pitch_corrector_test {
namespace {

using test::hzOfNote;

std::unique_ptr<PitchCorrector> freshCorrector(double rate) {
    auto c = std::make_unique<PitchCorrector>();
    c->reset(rate);
    return c;
}

std::vector<float> run(PitchCorrector& c, const std::vector<float>& in, const PitchControls& controls) {
    std::vector<float> out(in.size());
    for (size_t i = 0; i < in.size(); ++i) out[i] = c.process(in[i], controls);
    return out;
}

// Output sample n must be input sample n - 1023, bit for bit.
void expectDelayedCopy(const std::vector<float>& in, const std::vector<float>& out, const char* what) {
    constexpr size_t d = PitchCorrector::kDrySamples;
    for (size_t n = 0; n < out.size(); ++n) {
        const float expected = n >= d ? in[n - d] : 0.0f;
        ASSERT_EQ(out[n], expected) << what << " at sample " << n;
    }
}

// A tone made of three harmonics whose note follows a list of fractional
// notes, one per segment, with a continuous phase.
std::vector<float> noteSequence(const std::vector<double>& notes, double rate, int segmentFrames) {
    std::vector<float> out;
    double phase = 0.0;
    for (double note : notes) {
        const double step = test::kTwoPi * hzOfNote(note) / rate;
        for (int i = 0; i < segmentFrames; ++i) {
            out.push_back(static_cast<float>(0.3 * std::sin(phase) + 0.15 * std::sin(2 * phase) + 0.08 * std::sin(3 * phase)));
            phase = std::fmod(phase + step, 1000.0 * test::kTwoPi);
        }
    }
    return out;
}

TEST(PitchCorrector, ConstructedState) {
    const auto c = std::make_unique<PitchCorrector>();
    EXPECT_EQ(c->sampleRate, 44100.0);
    EXPECT_EQ(c->analysisRate, 11025.0);
    EXPECT_EQ(c->decimation, 4);
    EXPECT_EQ(c->nextAnalysis, 882u);
    EXPECT_EQ(c->ratio, 1.0);
    EXPECT_EQ(c->targetRatio, 1.0);
    EXPECT_EQ(c->targetNote, -1);
    EXPECT_EQ(c->heldNote, -1);
    EXPECT_EQ(c->balance.envCoef, 0.0);
    EXPECT_EQ(c->balance.splitCoef[0], 0.0);
}

TEST(PitchCorrector, ResetPerRate) {
    struct Case {
        double offered;
        double rate;
        int decimation;
        double analysisRate;
        int hop;
        int minLag;
        int maxLag;
    };
    const std::vector<Case> cases = {
        {4000, 8000, 1, 8000, 160, 9, 114},          {8000, 8000, 1, 8000, 160, 9, 114},
        {11025, 11025, 1, 11025, 221, 12, 157},      {12600, 12600, 1, 12600, 252, 14, 180},
        {12601, 12601, 2, 6300.5, 252, 7, 90},       {16000, 16000, 2, 8000, 320, 9, 114},
        {22050, 22050, 2, 11025, 441, 12, 157},
        {44100, 44100, 4, 11025, 882, 12, 157},      {48000, 48000, 4, 12000, 960, 14, 171},
        {96000, 96000, 9, 96000.0 / 9, 1920, 12, 152}, {192000, 192000, 17, 192000.0 / 17, 3840, 13, 161},
        {400000, 192000, 17, 192000.0 / 17, 3840, 13, 161},
    };
    for (const Case& k : cases) {
        auto c = std::make_unique<PitchCorrector>();
        run(*c, test::sine(440, 44100, 5000), PitchControls{});  // leave state behind
        c->reset(k.offered);
        EXPECT_EQ(c->sampleRate, k.rate) << k.offered;
        EXPECT_EQ(c->decimation, k.decimation) << k.offered;
        EXPECT_EQ(c->analysisRate, k.analysisRate) << k.offered;
        EXPECT_EQ(c->hopSamples(), k.hop) << k.offered;
        EXPECT_EQ(c->nextAnalysis, static_cast<uint64_t>(k.hop)) << k.offered;
        EXPECT_EQ(c->minLag(), k.minLag) << k.offered;
        EXPECT_EQ(c->maxLag(), k.maxLag) << k.offered;
        EXPECT_EQ(c->sampleCount, 0u);
        EXPECT_EQ(c->writeIndex, 0);
        EXPECT_EQ(c->ratio, 1.0);
        EXPECT_EQ(c->targetNote, -1);
        EXPECT_EQ(c->detectedFrequency, 0.0);
        EXPECT_EQ(c->balance.envCoef, std::exp(-1.0 / (0.04 * k.rate)));
    }
    // Reset clears the history: a second run reproduces the first bit for bit.
    auto c = freshCorrector(48000);
    const std::vector<float> in = test::sine(463, 48000, 9000);
    const std::vector<float> first = run(*c, in, PitchControls{});
    c->reset(48000);
    EXPECT_EQ(run(*c, in, PitchControls{}), first);
}

TEST(PitchCorrector, UncorrectedOutputIsTheInput1023SamplesEarlier) {
    for (double rate : {44100.0, 48000.0}) {
        const int frames = static_cast<int>(0.3 * rate);
        std::vector<float> tone = test::sine(450, rate, frames, 0.6);
        const std::vector<float> hiss = test::noise(frames, 11u, 0.01);
        for (int i = 0; i < frames; ++i) tone[static_cast<size_t>(i)] += hiss[static_cast<size_t>(i)];

        auto c = freshCorrector(rate);
        expectDelayedCopy(std::vector<float>(frames, 0.0f), run(*c, std::vector<float>(frames, 0.0f), {}), "silence");
        EXPECT_EQ(c->ratio, 1.0);
        EXPECT_EQ(c->detectedFrequency, 0.0);

        PitchControls bypass;
        bypass.bypass = true;
        bypass.flexTune = 0.0;
        bypass.transpose = 2;
        c = freshCorrector(rate);
        expectDelayedCopy(tone, run(*c, tone, bypass), "bypass");
        EXPECT_EQ(c->targetNote, 71) << "bypass still follows the voice";
        EXPECT_NEAR(c->detectedFrequency, 450.0, 5.0);
        EXPECT_GT(c->confidence, 0.9);

        PitchControls noNote;  // every pitch class removed: ratio stays 1
        noNote.noteTargets.fill(-1);
        c = freshCorrector(rate);
        expectDelayedCopy(tone, run(*c, tone, noNote), "no allowed note");
        EXPECT_EQ(c->targetNote, -1);
        EXPECT_NEAR(c->detectedFrequency, 450.0, 5.0) << "the meter still shows the voice";
    }
}

TEST(PitchCorrector, NonFiniteInputIsSilence) {
    auto a = freshCorrector(44100);
    auto b = freshCorrector(44100);
    std::vector<float> clean = test::sine(300, 44100, 4000);
    std::vector<float> dirty = clean;
    for (size_t i = 100; i < dirty.size(); i += 97) {
        clean[i] = 0.0f;
        dirty[i] = i % 2 ? NAN : INFINITY;
    }
    EXPECT_EQ(run(*a, dirty, {}), run(*b, clean, {}));
}

TEST(PitchCorrector, FirstAnalysisRunsOnTheHopthSample) {
    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0}) {
        auto c = freshCorrector(rate);
        const int hop = c->hopSamples();
        const std::vector<float> tone = test::sine(330, rate, 3 * hop, 0.5);
        for (int i = 0; i < hop - 1; ++i) c->process(tone[static_cast<size_t>(i)], {});
        EXPECT_EQ(c->detectedFrequency, 0.0) << rate;
        EXPECT_EQ(c->nextAnalysis, static_cast<uint64_t>(hop));
        c->process(tone[static_cast<size_t>(hop - 1)], {});
        EXPECT_GT(c->detectedFrequency, 0.0) << rate;
        EXPECT_EQ(c->nextAnalysis, static_cast<uint64_t>(2 * hop)) << rate;
    }
}

TEST(PitchCorrector, RetuneSpeedBelowOneMillisecondActsAsOne) {
    const std::vector<float> tone = test::sine(452, 44100, 4000);
    PitchControls one;
    one.flexTune = 0.0;
    one.retuneSpeed = 1.0;
    auto reference = freshCorrector(44100);
    const std::vector<float> expected = run(*reference, tone, one);
    for (double speed : {0.0, 0.5, -20.0}) {
        PitchControls fast = one;
        fast.retuneSpeed = speed;
        auto c = freshCorrector(44100);
        EXPECT_EQ(run(*c, tone, fast), expected) << speed;
    }
    // The ratio follows its target with a 1 ms time constant from the first analysis on.
    auto c = freshCorrector(44100);
    for (int i = 0; i < 882; ++i) c->process(tone[static_cast<size_t>(i)], one);
    const double target = c->targetRatio;
    ASSERT_LT(target, 0.999);
    for (int i = 882; i < 882 + 44; ++i) c->process(tone[static_cast<size_t>(i)], one);
    const double a = std::exp(-1.0 / 44.1);
    EXPECT_NEAR(c->ratio, target + (1.0 - target) * std::pow(a, 45), 1e-12);
}

// 450 Hz comes out at 440 Hz, measured by the test's own estimator on a
// stretch of the output after the ratio has settled. The stretch is shorter
// than a sweep of the shifter's taps: the taps sweep whole periods of the
// voice, so they stay in phase and the crossfade between them does not pull
// the pitch at any point of the sweep.
TEST(PitchCorrector, CorrectsASharpToneToTheNearestNote) {
    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0}) {
        const int settled = static_cast<int>(0.4 * rate);
        const int frames = static_cast<int>(0.7 * rate);
        auto c = freshCorrector(rate);
        PitchControls controls;
        controls.flexTune = 0.0;
        const std::vector<float> out = run(*c, test::sine(450, rate, frames, 0.5), controls);
        const double hz = test::estimatePitchHz(out, rate, settled, frames, 300.0, 600.0);
        EXPECT_NEAR(test::centsBetween(hz, 440.0), 0.0, 3.0) << rate << " Hz: measured " << hz;
        EXPECT_EQ(c->targetNote, 69);
        EXPECT_NEAR(c->ratio, 440.0 / 450.0, 1e-4);
    }
}

// A low sine correlates well with itself at the shortest lags searched; those
// are no period, and the search goes on to the real one.
TEST(PitchCorrector, LowSineIsReadAtItsOwnPeriod) {
    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0}) {
        for (double hz : {74.7, 88.6, 100.3}) {
            auto c = freshCorrector(rate);
            run(*c, test::sine(hz, rate, static_cast<int>(0.2 * rate), 0.4), PitchControls{});
            EXPECT_NEAR(test::centsBetween(c->detectedFrequency, hz), 0.0, 5.0) << rate << " Hz, " << hz << " Hz sine";
        }
    }
    // A voice at the top of the range, its period on the shortest lag, keeps it.
    for (double hz : {900.0, 910.0}) {
        auto c = freshCorrector(44100);
        run(*c, test::sine(hz, 44100, 8820, 0.4), PitchControls{});
        EXPECT_NEAR(test::centsBetween(c->detectedFrequency, hz), 0.0, 5.0) << hz;
    }
}

// An even number of periods as near 1536 samples as fits around the centre
// delay of 1024 (at most 2046 samples, so the shortest delay is one sample);
// 1536 where two periods do not fit or there is no period.
TEST(PitchCorrector, SweepSpanIsAnEvenNumberOfPeriods) {
    struct Case {
        double period;
        double span;
    };
    const double nan = std::nan("");
    for (const Case& k : {Case{100, 1600}, Case{48000.0 / 225, 8 * 48000.0 / 225}, Case{10, 1540}, Case{500, 2000},
                          Case{512, 1024},  // four periods would reach past the newest sample
                          Case{520, 1040}, Case{1023, 2046}, Case{1023.5, 1536}, Case{4000, 1536}, Case{0, 1536},
                          Case{-5, 1536}, Case{nan, 1536}, Case{INFINITY, 1536}}) {
        EXPECT_DOUBLE_EQ(PitchCorrector::sweepForPeriod(k.period), k.span) << "period " << k.period;
    }
}

// The taps take the voice's span from the first analysis on, and keep 1536
// for low voices at high rates.
TEST(PitchCorrector, SweepSpanFollowsTheVoice) {
    struct Case {
        double rate;
        double note;
        bool fits;
    };
    for (const Case& k : {Case{22050, 45, true}, Case{48000, 57.5, true}, Case{192000, 57.5, true},
                          Case{96000, 43, true}, Case{96000, 42, false}, Case{192000, 50, false}}) {
        auto c = freshCorrector(k.rate);
        PitchControls controls;
        controls.flexTune = 0.0;
        run(*c, noteSequence({k.note}, k.rate, static_cast<int>(0.2 * k.rate)), controls);
        const double period = k.rate / hzOfNote(k.note);
        const double periods = c->sweepSamples / period;
        if (k.fits) {
            EXPECT_NEAR(periods / 2, std::round(periods / 2), 1e-4) << k.rate << " Hz, note " << k.note << ": " << periods;
            EXPECT_NEAR(c->sweepSamples, 1536.0, period) << k.rate << " Hz, note " << k.note;
            EXPECT_LE(c->sweepSamples, PitchCorrector::kMaxSweep);
        } else {
            EXPECT_EQ(c->sweepSamples, 1536.0) << k.rate << " Hz, note " << k.note;
        }
    }
}

// A new period is met within one analysis hop, not at the next wrap (which
// a small correction reaches only seconds later): the span fits the period
// of the latest analysis, and the shifter gets there by fading a new pair of
// taps in, so the output steps no more than the input does.
TEST(PitchCorrector, SpanFitsANewPeriodWithinOneHop) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        const int segment = static_cast<int>(0.5 * rate);
        // 20 cents sharp, then the notes jump by large and small intervals.
        const std::vector<double> sung = {57.2, 64.8, 52.3, 53.1, 69.25};
        const std::vector<float> in = noteSequence(sung, rate, segment);
        PitchControls controls;
        controls.flexTune = 0.0;
        auto c = freshCorrector(rate);
        std::vector<float> out(in.size());
        int respans = 0;
        uint64_t lastAnalysis = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            const uint64_t analysesBefore = c->nextAnalysis;
            const int fadeBefore = c->leavingFadeLeft;
            out[i] = c->process(in[i], controls);
            respans += c->leavingFadeLeft > fadeBefore;
            if (c->nextAnalysis != analysesBefore) {
                lastAnalysis = c->sampleCount;
                const double period = c->lastFinding.period;
                if (!c->lastFinding.pitched) continue;
                // Half the span is a whole number of the new periods, to the tolerance.
                const double half = 0.5 * c->sweepSamples / period;
                ASSERT_NEAR(half, std::round(half), 0.02) << rate << " Hz, sample " << i;
                ASSERT_GE(std::round(half), 1.0);
            }
        }
        EXPECT_GE(respans, 4) << rate << ": each new note is met by a respan";
        EXPECT_GT(lastAnalysis, 0u);
        const double inStep = test::largestStep(in);
        const double outStep = test::largestStep(out, PitchCorrector::kDrySamples);
        EXPECT_LT(outStep, 1.5 * inStep) << rate;
    }
}

// A steady tone keeps its taps: after the first analyses settle the span,
// no respan starts, so steady figures are those of the plain sweep.
TEST(PitchCorrector, SteadyToneNeverRespans) {
    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0}) {
        for (double note : {45.3, 57.8, 69.4, 76.1}) {
            auto c = freshCorrector(rate);
            PitchControls controls;
            controls.flexTune = 0.0;
            const std::vector<float> in = noteSequence({note}, rate, static_cast<int>(1.0 * rate));
            int respans = 0;
            for (size_t i = 0; i < in.size(); ++i) {
                const int fadeBefore = c->leavingFadeLeft;
                c->process(in[i], controls);
                if (i > static_cast<size_t>(0.1 * rate)) respans += c->leavingFadeLeft > fadeBefore;
            }
            EXPECT_EQ(respans, 0) << rate << " Hz, note " << note;
        }
    }
}

TEST(PitchCorrector, DetunedMelodyLandsOnTheNotesOfTheKey) {
    constexpr double rate = 44100.0;
    const int segment = static_cast<int>(0.4 * rate);
    // Sung notes in D major, each off by tens of cents or off the scale.
    const std::vector<double> sung = {61.7, 63.6, 65.3, 67.2, 69.35, 70.6, 73.4};
    const std::vector<int> expected = {62, 64, 66, 67, 69, 71, 73};
    PitchControls controls;
    controls.key = 2;
    controls.scale = 1;
    controls.flexTune = 0.0;
    controls.retuneSpeed = 10.0;
    auto c = freshCorrector(rate);
    std::vector<double> played = sung;
    played.push_back(sung.back());  // room for the latency of the last note
    const std::vector<float> out = run(*c, noteSequence(played, rate, segment), controls);
    for (size_t k = 0; k < sung.size(); ++k) {
        const int end = static_cast<int>(k + 1) * segment + PitchCorrector::kDrySamples;
        const double hz = test::estimatePitchHz(out, rate, end - segment / 3, end, 200.0, 700.0);
        // A part of a sweep wobbles by a few cents; a wrong note is 100 away.
        EXPECT_NEAR(test::centsBetween(hz, hzOfNote(expected[k])), 0.0, 10.0)
            << "sung " << sung[k] << " measured " << hz << " Hz";
    }
}

// The ratio of a voice with vibrato around its note crosses 1 many times a
// second; the shifter must not jump when it does.
TEST(PitchCorrector, NoClickWhenTheRatioCrossesOne) {
    constexpr double rate = 44100.0;
    const int frames = static_cast<int>(1.5 * rate);
    std::vector<float> in(static_cast<size_t>(frames));
    double phase = 0.0;
    for (int n = 0; n < frames; ++n) {
        const double cents = 40.0 * std::sin(test::kTwoPi * 5.5 * n / rate);
        phase += test::kTwoPi * 440.0 * std::exp2(cents / 1200.0) / rate;
        in[static_cast<size_t>(n)] = static_cast<float>(0.5 * std::sin(phase));
    }
    PitchControls controls;
    controls.flexTune = 0.0;
    auto c = freshCorrector(rate);
    std::vector<float> out(in.size());
    int crossings = 0;
    bool above = true;
    for (size_t i = 0; i < in.size(); ++i) {
        out[i] = c->process(in[i], controls);
        if ((c->ratio >= 1.0) != above) {
            above = !above;
            ++crossings;
        }
    }
    EXPECT_GT(crossings, 10);
    const double inStep = test::largestStep(in);
    const double outStep = test::largestStep(out, PitchCorrector::kDrySamples);
    EXPECT_LT(outStep, 2.0 * inStep) << "input step " << inStep << ", crossings " << crossings;
}

}  // namespace
}  // namespace zantrel::pitch_corrector_test
