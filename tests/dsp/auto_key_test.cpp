/*
 * Tests the key detector at three levels. The scoring functions are checked on hand-built chroma
 * vectors: scores, choice, confidence, mode bias and meter value. FxAutoKey's reset, decimating
 * feed, ring and per-hop analysis are checked against a brute-force DFT and known smoothing, gate
 * and hold behaviour. Whole engines are run on synthetic chords and progressions. Engines get
 * their controls before reset, and mono material goes into both channels.
 */
#include "dsp/auto_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <vector>

#include "dsp/fx_engine.h"
#include "dsp/sample_guard.h"
#include "tests/support/signals.h"

namespace zantrel::auto_key_test {
namespace {

using Notes = std::vector<int>;

// Pitch classes count from C = 0. Keys 0..11 are major on that tonic and 12..23 minor, so A minor
// is 12 + 9 = 21.
constexpr int kC = 0, kE = 4, kG = 7, kA = 9;

FxControls defaultControls() {
    // Every control in the autoKey spec takes its default; any slot past spec.count stays zero.
    FxControls c{};
    const FxSpec& spec = fxSpec(FxKind::autoKey);
    for (int i = 0; i < spec.count; ++i) c[i] = spec.controls[i].defaultValue;
    return c;
}

Chroma pitchClasses(const Notes& pcs) {
    Chroma c{};
    // Each listed class gets weight 1; a repeated class still holds 1, not 2.
    for (int pc : pcs) c[pc] = 1.0;
    return c;
}

// A sustained chord of MIDI notes, each a fundamental with a softer octave
// partial, tuned to the given A4.
std::vector<float> chord(const Notes& notes, double a4Hz, double rate, int frames, double amplitude = 0.08) {
    std::vector<float> out(static_cast<size_t>(frames), 0.0f);
    for (int note : notes) {
        // Equal temperament with MIDI 69 as A4: note 57 at 440 Hz gives 220 Hz.
        const double f = a4Hz * std::pow(2.0, (note - 69) / 12.0);
        for (int n = 0; n < frames; ++n) {
            const double t = test::kTwoPi * f * n / rate;
            // Notes are summed, so the chord's level grows with its note count; each note adds an
            // octave partial at half its fundamental's amplitude.
            out[static_cast<size_t>(n)] += static_cast<float>(amplitude * (std::sin(t) + 0.5 * std::sin(2.0 * t)));
        }
    }
    return out;
}

// A C major triad with its tonic in three octaves: a lone close triad sits too
// near E minor (15.92 against 15.69) to name one key from a single hop.
Notes cMajorTonicChord(int transpose = 0) {
    // 48, 60 and 72 are C in three octaves around E4 and G4; transpose shifts every note, so 6
    // gives an F# major chord.
    Notes notes = {48, 60, 64, 67, 72};
    for (int& n : notes) n += transpose;
    return notes;
}

// The chords are joined end to end with no crossfade, each framesPerChord frames long.
std::vector<float> progression(const std::vector<Notes>& chords, double a4Hz, double rate, int framesPerChord) {
    std::vector<float> out;
    for (const Notes& c : chords) {
        const std::vector<float> part = chord(c, a4Hz, rate, framesPerChord);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

void run(FxEngine& engine, const std::vector<float>& mono) {
    // Bypass off; the engine's output frames are discarded.
    for (float x : mono) engine.process(x, x, false);
}

FxEngine autoKeyEngine(double rate, const FxControls& controls = defaultControls()) {
    FxEngine engine(FxKind::autoKey);
    engine.controls = controls;
    // Reset after the controls are set, at the host rate under test.
    engine.reset(rate);
    return engine;
}

// The read-outs and the history the analysis carries between hops.
void expectSameAnalysis(const FxAutoKey& got, const FxAutoKey& want) {
    EXPECT_EQ(got.key, want.key);
    EXPECT_EQ(got.confidence, want.confidence);
    EXPECT_EQ(got.chroma, want.chroma);
    EXPECT_EQ(got.smoothedChroma, want.smoothedChroma);
}

// --- scoring ---------------------------------------------------------------

TEST(AutoKeyScoring, CMajorTriadScoresAsPublished) {
    const auto scores = keyScores(pitchClasses({kC, kE, kG}), 0.0);
    EXPECT_NEAR(scores[0], 15.92, 1e-12);   // C major: 6.35 + 4.38 + 5.19
    EXPECT_NEAR(scores[16], 15.69, 1e-12);  // E minor: 6.33 + 5.38 + 3.98
    const KeyEstimate e = chooseKey(scores);
    EXPECT_EQ(e.key, 0);
    // Confidence is 6 times the lead over the runner-up divided by the best score: 6·(15.92 −
    // 15.69)/15.92 ≈ 0.0867.
    EXPECT_NEAR(e.confidence, 6.0 * 0.23 / 15.92, 1e-12);
    EXPECT_NEAR(e.confidence, 0.0867, 5e-5);
}

TEST(AutoKeyScoring, ChoiceTable) {
    struct Case {
        Chroma chroma;
        double biasPercent;
        int key;
        double confidence;  // < 0: only the key is checked
    };
    const std::vector<Case> cases = {
        {pitchClasses({kA, kC, kE}), 0.0, 21, -1},  // A minor triad
        {pitchClasses({kA, 1, kE}), 0.0, 9, -1},    // A major triad
        {Chroma{}, 0.0, 0, 0.0},                    // all tie: the first candidate, no lead
        {Chroma{}, -50.0, 12, 0.0},                 // negative bias: the first minor key
        {Chroma{}, 100.0, 0, 0.0},
    };
    for (const Case& c : cases) {
        const KeyEstimate e = estimateKey(c.chroma, c.biasPercent);
        EXPECT_EQ(e.key, c.key) << "bias " << c.biasPercent;
        // A negative expected confidence skips the confidence check.
        if (c.confidence >= 0) {
            EXPECT_EQ(e.confidence, c.confidence) << "key " << c.key;
        }
    }
}

TEST(AutoKeyScoring, TransposingTheChromaTransposesTheKey) {
    const std::vector<float> r = test::noise(12, 99, 0.5);
    Chroma base{};
    for (int pc = 0; pc < 12; ++pc) base[pc] = 0.5 + r[pc];
    const KeyEstimate ref = estimateKey(base, 0.0);
    for (int shift = 1; shift < 12; ++shift) {
        Chroma moved{};
        for (int pc = 0; pc < 12; ++pc) moved[(pc + shift) % 12] = base[pc];
        const KeyEstimate e = estimateKey(moved, 0.0);
        const int mode = ref.key / 12;
        // Rotating the chroma rotates every key's score, so the tonic moves by shift and the mode
        // stays. For example, reference key 21 with shift 3 gives 12 + (9 + 3) % 12 = 12, C minor.
        EXPECT_EQ(e.key, mode * 12 + (ref.key % 12 + shift) % 12) << "shift " << shift;
        EXPECT_NEAR(e.confidence, ref.confidence, 1e-12);
    }
}

TEST(AutoKeyScoring, ModeBiasShiftsMajorUpAndMinorDown) {
    const std::vector<float> r = test::noise(12, 7, 0.5);
    Chroma c{};
    for (int pc = 0; pc < 12; ++pc) c[pc] = 0.5 + r[pc];
    const auto plain = keyScores(c, 0.0);
    const auto biased = keyScores(c, 100.0);
    for (int k = 0; k < 12; ++k) {
        // A 100 percent bias adds exactly 1 to each major score and subtracts 1 from each minor
        // one.
        EXPECT_NEAR(biased[k], plain[k] + 1.0, 1e-12) << k;
        EXPECT_NEAR(biased[12 + k], plain[12 + k] - 1.0, 1e-12) << 12 + k;
    }
}

TEST(AutoKeyScoring, ConfidenceIsClampedAndTiesKeepTheEarlierKey) {
    std::array<double, kKeyCount> scores{};
    scores[5] = 0.5;  // lead 0.5 over a best below 1: 6 x 0.5 / 1 clamps to 1
    EXPECT_EQ(chooseKey(scores).key, 5);
    EXPECT_EQ(chooseKey(scores).confidence, 1.0);
    // Key 17 now ties key 5 at 0.5; the lower index keeps the win, and a zero lead gives zero
    // confidence.
    scores[17] = 0.5;
    EXPECT_EQ(chooseKey(scores).key, 5);
    EXPECT_EQ(chooseKey(scores).confidence, 0.0);
}

TEST(AutoKeyScoring, KeyMeterValue) {
    // No key maps to 0, and key k maps to (k + 1)/24, so a set key never reads 0.
    EXPECT_EQ(keyMeterValue(kNoKey), 0.0);
    EXPECT_EQ(keyMeterValue(0), 1.0 / 24.0);
    EXPECT_EQ(keyMeterValue(21), 22.0 / 24.0);  // A minor
}

// --- reset and feed --------------------------------------------------------

TEST(AutoKey, ConstructionAndResetValues) {
    const FxAutoKey fresh;
    // The analysis runs at a quarter of the default 44.1 kHz host rate.
    EXPECT_EQ(fresh.sampleRate, 44100.0);
    EXPECT_EQ(fresh.analysisRate, 11025.0);
    EXPECT_EQ(fresh.decimation, 4);
    EXPECT_EQ(fresh.key, -1);

    struct Case {
        double rate;
        int decimation;
    };
    // The table's decimation is the host rate over 11025 rounded to the nearest whole number, at
    // least 1; for example 96000/11025 ≈ 8.7 gives 9, and an analysis rate of about 10667 Hz.
    for (const Case& c : {Case{8000, 1}, Case{11025, 1}, Case{16000, 1}, Case{22050, 2}, Case{44100, 4},
                          Case{48000, 4}, Case{88200, 8}, Case{96000, 9}, Case{192000, 17}, Case{384000, 35}}) {
        FxAutoKey k;
        k.reset(c.rate);
        EXPECT_EQ(k.sampleRate, c.rate);
        EXPECT_EQ(k.decimation, c.decimation) << c.rate;
        EXPECT_EQ(k.analysisRate, c.rate / c.decimation) << c.rate;
    }
}

// An A minor chord is A minor at every rate a host may stream at.
TEST(AutoKey, FindsTheKeyAtEveryHostRate) {
    for (double rate : {8000.0, 11025.0, 16000.0, 22050.0, 48000.0, 192000.0, 384000.0}) {
        FxEngine engine = autoKeyEngine(rate);
        // One and a half seconds of a quiet A minor triad (A3, C4, E4) at each rate.
        run(engine, chord({57, 60, 64}, 440.0, rate, static_cast<int>(1.5 * rate), 0.004));
        EXPECT_EQ(engine.autoKey.key, 21) << rate;
    }
}

TEST(AutoKey, NoKeyUntilTheFirstAnalysisFrame) {
    struct Case {
        double rate;
        int firstAnalysisFrame;
    };
    // The first analysis comes after 2048 decimated frames, which is the decimation times 2048
    // host frames: 4096 at 22050, 8192 at 44.1 or 48 kHz, and 18432 at 96 kHz.
    for (const Case& c : {Case{22050, 4096}, Case{44100, 8192}, Case{48000, 8192}, Case{96000, 18432}}) {
        FxEngine engine = autoKeyEngine(c.rate);
        const std::vector<float> x = chord(cMajorTonicChord(), 440.0, c.rate, c.firstAnalysisFrame);
        // Every frame but the last, leaving the hop one frame short.
        for (int n = 0; n + 1 < c.firstAnalysisFrame; ++n) engine.process(x[n], x[n], false);
        const FxAutoKey& k = engine.autoKey;
        EXPECT_EQ(k.key, -1) << c.rate;
        EXPECT_EQ(k.confidence, 0.0);
        EXPECT_EQ(k.chroma, Chroma{});
        EXPECT_EQ(k.hopCount, 2047);
        // The final frame completes the hop: a key appears, the hop counter restarts, and the
        // write position has advanced 2048 slots.
        engine.process(x.back(), x.back(), false);
        EXPECT_EQ(k.key, 0) << c.rate << ": C major material is not C major";
        EXPECT_GT(k.confidence, 0.0);
        EXPECT_EQ(k.hopCount, 0);
        EXPECT_EQ(k.writeIndex, 2048u);
    }
}

TEST(AutoKey, FeedStoresEveryDecimatedFrameInSinglePrecision) {
    FxAutoKey k;
    k.reset(44100);
    const FxControls controls = defaultControls();
    // 1 + 1e-8 is 1 in single precision, so the stored mono is exactly 0.5.
    for (int n = 0; n < 3; ++n) k.feed(1.0f, 1e-8f, controls);
    EXPECT_EQ(k.writeIndex, 0u);
    EXPECT_EQ(k.ring[0], 0.0);
    // The fourth feed stores the mono average in slot 0 and starts the hop count.
    k.feed(1.0f, 1e-8f, controls);
    EXPECT_EQ(k.writeIndex, 1u);
    EXPECT_EQ(k.ring[0], 0.5);
    EXPECT_EQ(k.hopCount, 1);

    // A full ring later the write position is back at its start.
    for (int n = 4; n < 4 * FxAutoKey::kRingSize; ++n) k.feed(0.25f, 0.25f, controls);
    EXPECT_EQ(k.sampleCount, 4u * FxAutoKey::kRingSize);
    EXPECT_EQ(k.writeIndex, 0u);
    EXPECT_EQ(k.hopCount, 0);
    EXPECT_EQ(k.ring[FxAutoKey::kRingSize - 1], 0.25);
}

TEST(AutoKey, EngineOutputIsItsSanitisedInput) {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> left = test::noise(3 * 8192, 11, 2.0);
    std::vector<float> right = test::noise(3 * 8192, 12, 2.0);
    // The tone goes into the left channel only, with the two noise channels on top; the analyser
    // must still settle on some key.
    const std::vector<float> tone = chord({57, 60, 64}, 440.0, 44100, 3 * 8192, 1.0);
    for (size_t n = 0; n < left.size(); ++n) left[n] += tone[n];
    left[100] = std::numeric_limits<float>::quiet_NaN();
    right[8191] = inf;
    left[8192] = -inf;
    right[9000] = 100.0f;
    FxEngine engine = autoKeyEngine(44100);
    for (size_t n = 0; n < left.size(); ++n) {
        const StereoFrame f = engine.process(left[n], right[n], false);
        // Every output sample equals guardSample of its input, including the NaN, both infinities
        // and the 100.0 sample.
        ASSERT_EQ(f.left, guardSample(left[n])) << "frame " << n;
        ASSERT_EQ(f.right, guardSample(right[n])) << "frame " << n;
    }
    EXPECT_GE(engine.autoKey.key, 0) << "the analyser did not run";
}

TEST(AutoKey, BypassNeitherStoresNorAnalyses) {
    FxEngine engine = autoKeyEngine(44100);
    const std::vector<float> x = chord({60, 64, 67}, 440.0, 44100, 9000);
    for (float v : x) engine.process(v, v, true);
    // With bypass on every frame, no sample reaches the ring and no key is set.
    EXPECT_EQ(engine.autoKey.sampleCount, 0u);
    EXPECT_EQ(engine.autoKey.key, -1);
}

// --- analysis --------------------------------------------------------------

// Brute-force reference: per note, |DFT| at its frequency over the ring read
// from the oldest slot, divided by the ring length.
Chroma referenceChroma(const FxAutoKey& k, int lowNote, int highNote, double a4Hz) {
    Chroma sums{};
    for (int note = lowNote; note <= highNote; ++note) {
        const double w = test::kTwoPi * a4Hz * std::pow(2.0, (note - 69) / 12.0) / k.analysisRate;
        std::complex<double> acc = 0.0;
        for (int n = 0; n < FxAutoKey::kRingSize; ++n) {
            // The ring is read oldest first, starting at writeIndex and wrapping, and w is in
            // radians per analysis sample.
            acc += k.ring[(k.writeIndex + n) % FxAutoKey::kRingSize] * std::polar(1.0, -w * n);
        }
        // Notes sharing a pitch class add into one bin; for example, notes 45, 57, 69 and 81 all
        // add into bin 9.
        sums[note % 12] += std::abs(acc) / FxAutoKey::kRingSize;
    }
    return sums;
}

FxAutoKey ringOfNoiseAndTones() {
    FxAutoKey k;
    k.reset(44100);
    // Noise plus an A at 440 Hz and an E near 164.81 Hz, generated at the analysis rate so the
    // ring holds them directly.
    const std::vector<float> n = test::noise(FxAutoKey::kRingSize, 2024, 0.05);
    const std::vector<float> a = test::sine(440.0, k.analysisRate, FxAutoKey::kRingSize, 0.3);
    const std::vector<float> e = test::sine(164.81, k.analysisRate, FxAutoKey::kRingSize, 0.2, 1.0);
    for (int i = 0; i < FxAutoKey::kRingSize; ++i) k.ring[i] = static_cast<double>(n[i]) + a[i] + e[i];
    // An oldest sample in mid-ring makes both reads wrap.
    k.writeIndex = 1234;  // the oldest sample is mid-ring
    return k;
}

TEST(AutoKeyAnalysis, GoertzelChromaMatchesADirectTransformWithInclusiveFocus) {
    FxAutoKey k = ringOfNoiseAndTones();
    FxControls c = defaultControls();
    // Both focus limits land exactly on notes, and the reference includes both ends, so matching
    // it shows the limits are inclusive.
    c[FxAutoKey::lowFocusHz] = 110.0;   // note 45 exactly
    c[FxAutoKey::highFocusHz] = 880.0;  // note 81 exactly
    const Chroma got = k.hopChroma(c);
    const Chroma want = referenceChroma(k, 45, 81, 440.0);
    // The tolerance is relative to the A bin, the strongest tone.
    for (int pc = 0; pc < 12; ++pc) EXPECT_NEAR(got[pc], want[pc], 1e-9 * want[kA]) << "pitch class " << pc;
}

TEST(AutoKeyAnalysis, FirstAnalysisSmoothsFromZeroWithAtLeastAFifthOfASecond) {
    const FxAutoKey start = ringOfNoiseAndTones();
    const Chroma hop = start.hopChroma(defaultControls());
    FxAutoKey results[3] = {start, start, start};
    const double smoothingS[3] = {0.05, 0.2, 2.5};
    for (int i = 0; i < 3; ++i) {
        FxControls c = defaultControls();
        c[FxAutoKey::smoothingS] = smoothingS[i];
        results[i].analyze(c);
        // Starting from a zero smoothed chroma, the first hop gives (1 − a)·hop with a =
        // exp(−2048/(11025·s)), where s is at least 0.2. At s = 0.2, a ≈ exp(−0.929) ≈ 0.395.
        // Because 0.05 is raised to 0.2, results 0 and 1 must match exactly.
        const double a = std::exp(-2048.0 / (11025.0 * std::max(smoothingS[i], 0.2)));
        double peak = 0.0;
        for (int pc = 0; pc < 12; ++pc) {
            EXPECT_NEAR(results[i].smoothedChroma[pc], (1.0 - a) * hop[pc], 1e-15) << smoothingS[i];
            peak = std::max(peak, results[i].chroma[pc]);
        }
        // The reported chroma is scaled so that its largest bin is 1.
        EXPECT_EQ(peak, 1.0);
    }
    expectSameAnalysis(results[0], results[1]);
}

TEST(AutoKeyAnalysis, GateOneDecibelAboveTheRingLevelChangesNothing) {
    FxEngine engine = autoKeyEngine(22050);
    // At 22050 the decimation is 2, so each hop is 4096 frames and this input gives three
    // analyses.
    run(engine, chord({57, 60, 64}, 440.0, 22050, 3 * 4096, 0.004));
    const FxAutoKey before = engine.autoKey;
    ASSERT_EQ(before.key, 21);
    const double ringDb = 20.0 * std::log10(before.ringRms());
    // These bounds keep the ring level in a range where a gate 1 dB either side of it is a
    // meaningful setting.
    ASSERT_GT(ringDb, -60.0);
    ASSERT_LT(ringDb, -30.0);

    FxControls c = engine.controls;
    c[FxAutoKey::gateDb] = ringDb + 1.0;
    FxAutoKey gated = before;
    gated.analyze(c);
    // Above the ring level, the gate skips the analysis and leaves all carried history untouched.
    expectSameAnalysis(gated, before);

    c[FxAutoKey::gateDb] = ringDb - 1.0;
    FxAutoKey open = before;
    open.analyze(c);
    EXPECT_NE(open.smoothedChroma, before.smoothedChroma) << "ring level " << ringDb << " dB";
}

TEST(AutoKeyAnalysis, QuietInputNeverYieldsAKey) {
    FxEngine engine = autoKeyEngine(22050);  // gate -52 dBFS
    // Five hops of a G major triad at amplitude 0.0012, which keeps the ring below the gate.
    run(engine, chord({55, 59, 62}, 440.0, 22050, 5 * 4096, 0.0012));
    EXPECT_LT(20.0 * std::log10(engine.autoKey.ringRms()), -53.0);
    EXPECT_EQ(engine.autoKey.key, -1);
    EXPECT_EQ(engine.autoKey.confidence, 0.0);
    EXPECT_EQ(engine.autoKey.smoothedChroma, Chroma{});
}

TEST(AutoKeyAnalysis, HoldFreezesOnlyOnceAKeyExists) {
    FxControls c = defaultControls();
    // The 0.2 s smoothing lets one hop of C material settle on C major.
    c[FxAutoKey::smoothingS] = 0.2;
    c[FxAutoKey::holdKey] = 1.0;
    FxEngine engine = autoKeyEngine(22050, c);
    // Silence is gated, so hold has no key to freeze yet.
    run(engine, std::vector<float>(2 * 4096, 0.0f));  // gated: still no key
    ASSERT_EQ(engine.autoKey.key, -1);

    run(engine, chord(cMajorTonicChord(), 440.0, 22050, 4096));
    ASSERT_EQ(engine.autoKey.key, 0) << "hold stopped the analyser before any key";
    const FxAutoKey held = engine.autoKey;

    // Eight hops of F# major with hold on must not move any read-out or history.
    const std::vector<float> fSharp = chord(cMajorTonicChord(6), 440.0, 22050, 8 * 4096);
    run(engine, fSharp);
    expectSameAnalysis(engine.autoKey, held);

    engine.controls[FxAutoKey::holdKey] = 0.0;
    run(engine, fSharp);
    // Once hold is released, the same eight hops move the key to F# major, key 6.
    EXPECT_EQ(engine.autoKey.key, 6) << "F# major once released";
}

// --- whole path on progressions ---------------------------------------------

struct ProgressionCase {
    const char* name;
    std::vector<Notes> chords;
    int key;
};

const std::vector<ProgressionCase>& progressions() {
    // The expected keys are G major (7) and A minor (21).
    static const std::vector<ProgressionCase> cases = {
        {"I-IV-V-I in G", {{55, 59, 62}, {60, 64, 67}, {62, 66, 69}, {55, 59, 62}}, 7},
        {"i-iv-v-i in A minor", {{57, 60, 64}, {62, 65, 69}, {64, 67, 71}, {57, 60, 64}}, 21},
    };
    return cases;
}

FxAutoKey detect(const ProgressionCase& p, double inputA4Hz, double controlA4Hz) {
    constexpr double kRate = 22050;
    FxControls c = defaultControls();
    c[FxAutoKey::a4TuningHz] = controlA4Hz;
    FxEngine engine = autoKeyEngine(kRate, c);
    // Each chord lasts one second, four hops at this rate.
    run(engine, progression(p.chords, inputA4Hz, kRate, static_cast<int>(kRate)));
    return engine.autoKey;
}

double chromaDistance(const Chroma& a, const Chroma& b) {
    double d = 0.0;
    for (int pc = 0; pc < 12; ++pc) d += std::abs(a[pc] - b[pc]);
    return d;
}

TEST(AutoKeyAnalysis, ProgressionsAreDetectedThroughTheEngine) {
    for (const ProgressionCase& p : progressions()) {
        const FxAutoKey k = detect(p, 440.0, 440.0);
        EXPECT_EQ(k.key, p.key) << p.name << ", confidence " << k.confidence;
        EXPECT_GT(k.confidence, 0.0) << p.name;
    }
}

// A flat voice read at its own tuning hears what an in-tune voice does at 440;
// read at 440 its 40-cent offset smears every note into its neighbour.
TEST(AutoKeyAnalysis, TuningFollowsTheReferenceA4) {
    for (const ProgressionCase& p : progressions()) {
        const FxAutoKey at440 = detect(p, 440.0, 440.0);
        const FxAutoKey at430 = detect(p, 430.0, 430.0);
        // 430 Hz is about 40 cents below 440 (1200·log2(440/430) ≈ 39.8).
        const FxAutoKey mistuned = detect(p, 430.0, 440.0);
        EXPECT_EQ(at430.key, at440.key) << p.name;
        EXPECT_GT(at430.confidence, 0.0) << p.name;
        const double tuned = chromaDistance(at430.chroma, at440.chroma);
        const double offset = chromaDistance(mistuned.chroma, at440.chroma);
        // A tuned reading must sit less than half as far from the 440 reading, summed over all 12
        // bins, as the mistuned reading does.
        EXPECT_LT(tuned, 0.5 * offset) << p.name << ": chroma distance " << tuned << " tuned, " << offset
                                       << " read at 440";
    }
}

}  // namespace
}  // namespace zantrel::auto_key_test
