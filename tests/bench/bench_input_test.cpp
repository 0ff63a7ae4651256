// The benchmark's voice makes every bundle do its work at its defaults, so a
// figure measured on it is never one of an idle path: through our host, each
// bundle's output differs from silence and from its input delayed by the
// latency the bundle reports (so a dry path that is only late does not pass
// for work; the key detector, which passes its input untouched, reports a key
// instead), and the dynamics effects report a cut. The worst-case inputs
// reach every bundle and come out finite and within range.

#include "bench/bench_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/bundle_session.h"

namespace zantrel::test {
namespace {

using Steinberg::Vst::ParamID;

// The meters that show a bundle's work: the gain-reduction meter of a
// dynamics effect, the key detector's read-outs; none for the others.
struct BenchBundle {
    const char* bundle;
    std::optional<std::pair<ParamID, ParamID>> workMeters;  // first and last ID
    bool passesAudio = false;                              // the input comes out untouched
};

const BenchBundle kBundles[] = {
    {"ZantrelVocalReverb", {}},
    {"ZantrelAutoKey", std::pair<ParamID, ParamID>{13, 26}, true},
    {"ZantrelHarmony", {}},
    {"ZantrelVocoder", {}},
    {"ZantrelDeEsser", std::pair<ParamID, ParamID>{15, 15}},
    {"ZantrelVocalCompressor", std::pair<ParamID, ParamID>{15, 15}},
    {"ZantrelVocalEQ", {}},
    {"ZantrelRadioVoice", {}},
    {"ZantrelRobotVox", {}},
    {"ZantrelAutoWah", {}},
    {"ZantrelPulseTremolo", {}},
    {"ZantrelPitchCorrector", {}},
    {"ZantrelDoubler", {}},
    {"ZantrelVoiceChain", std::pair<ParamID, ParamID>{12, 12}},
};

void PrintTo(const BenchBundle& b, std::ostream* os) { *os << b.bundle; }

struct Rendered {
    StereoSignal out;
    double largestWork = 0.0;  // the largest value any of the work meters sent
    uint32_t latency = 0;      // in samples, as the bundle reports it to the host
};

// The signal through the bundle at its defaults, stereo 48 kHz in the
// benchmark's blocks.
Rendered render(const BenchBundle& b, const StereoSignal& in) {
    Rendered r;
    BundleSession s = openSession(b.bundle, bench::kRate, 2, bench::kBlock);
    EXPECT_TRUE(s) << b.bundle;
    if (!s) return r;
    r.latency = s->latency();
    r.out = {std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
    for (size_t at = 0; at + bench::kBlock <= in.left.size(); at += bench::kBlock) {
        const float* inputs[] = {in.left.data() + at, in.right.data() + at};
        float* outputs[] = {r.out.left.data() + at, r.out.right.data() + at};
        EXPECT_EQ(s->processBlock(inputs, outputs, bench::kBlock), Steinberg::kResultOk);
        for (const host::ParamPoint& p : s->outputChanges()) {
            if (b.workMeters && p.id >= b.workMeters->first && p.id <= b.workMeters->second) {
                r.largestWork = std::max(r.largestWork, p.value);
            }
        }
    }
    return r;
}

// `x` later by `samples`, silence before it, cut to its length.
std::vector<float> delayed(const std::vector<float>& x, uint32_t samples) {
    std::vector<float> out(x.size(), 0.0f);
    for (size_t n = samples; n < x.size(); ++n) out[n] = x[n - samples];
    return out;
}

double rmsOf(const std::vector<float>& x, const std::vector<float>* minus = nullptr) {
    double sum = 0.0;
    for (size_t n = 0; n < x.size(); ++n) {
        const double d = x[n] - (minus != nullptr ? (*minus)[n] : 0.0f);
        sum += d * d;
    }
    return std::sqrt(sum / static_cast<double>(x.size()));
}

class BenchInput : public testing::TestWithParam<BenchBundle> {};

TEST_P(BenchInput, TheVoiceMakesTheBundleWorkAtItsDefaults) {
    const BenchBundle& b = GetParam();
    const StereoSignal voice = bench::voiceLike();
    const Rendered r = render(b, voice);
    const double level = std::min(rmsOf(r.out.left), rmsOf(r.out.right));
    const std::vector<float> lateLeft = delayed(voice.left, r.latency);
    const std::vector<float> lateRight = delayed(voice.right, r.latency);
    const double change = std::min(rmsOf(r.out.left, &lateLeft), rmsOf(r.out.right, &lateRight));
    std::printf("%s: output RMS %.2f dBFS, change RMS %.2f dBFS against the input %u samples late, "
                "largest work meter %.3f\n",
                b.bundle, 20.0 * std::log10(level), 20.0 * std::log10(change), r.latency, r.largestWork);
    EXPECT_GT(level, 1e-3) << "the output is close to silence";  // -60 dBFS
    if (b.passesAudio) {
        EXPECT_EQ(r.out.left, voice.left);
        EXPECT_EQ(r.out.right, voice.right);
    } else {
        EXPECT_GT(change, 1e-3) << "the output is close to the input " << r.latency  // -60 dBFS
                                << " samples late";
    }
    if (b.workMeters) {
        EXPECT_GT(r.largestWork, 0.0) << "the meters never showed the effect's work";
    }
}

TEST_P(BenchInput, TheWorstCasesComeOutFiniteAndWithinRange) {
    const BenchBundle& b = GetParam();
    for (const StereoSignal& in : {bench::fullScaleBright(48000.0, 0.5), bench::hugeNoise(48000.0, 0.5)}) {
        const Rendered r = render(b, in);
        for (const std::vector<float>* channel : {&r.out.left, &r.out.right}) {
            for (float y : *channel) ASSERT_TRUE(std::fabs(y) <= 8.0f) << b.bundle << ": " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBundle, BenchInput, testing::ValuesIn(kBundles),
                         [](const auto& info) { return std::string(info.param.bundle); });

}  // namespace
}  // namespace zantrel::test
