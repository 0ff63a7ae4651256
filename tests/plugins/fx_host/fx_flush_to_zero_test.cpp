// Each bundle's process runs with subnormal numbers flushed to zero and hands
// the host back its own floating-point control word, whatever that was.

#include <gtest/gtest.h>

#include <vector>

#include "plugins/common/flush_to_zero.h"
#include "tests/plugins/fx_support/fx_bundle.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using Word = ScopedFlushToZero::Word;

class FxFlushToZero : public testing::TestWithParam<FxBuild> {};

TEST_P(FxFlushToZero, FlushesWhileProcessingAndRestoresTheHostsMode) {
#if defined(__x86_64__)
    // MXCSR: exceptions masked; the host's own flush bits; toward-zero rounding.
    constexpr Word kExceptionFlags = 0x3F;  // sticky flags the host's own code may raise afterwards
    const Word hostWords[] = {0x1F80, 0x1F80 | ScopedFlushToZero::kFlushBits, 0x7F80};
#else
    GTEST_SKIP() << "the host's control word is checked on x86-64 only";
    constexpr Word kExceptionFlags = 0;
    const Word hostWords[] = {ScopedFlushToZero::currentWord()};
#endif
    // Longer than harmony's 1023-frame dry delay, so its output carries the
    // input too.
    constexpr int32 kFrames = 2048;
    // The analyser hands its input on untouched, without arithmetic that a
    // flush could act on; every other effect computes its output from it.
    const bool computesOutput = GetParam().kind != FxKind::autoKey;
    FxSession s = openFx(GetParam(), 48000.0, 2, kFrames);
    ASSERT_TRUE(s);
    const Word saved = ScopedFlushToZero::currentWord();
    for (const Word host : hostWords) {
        // A subnormal input, which the processor reads as 0.
        const std::vector<float> subnormal(kFrames, 1e-40f);
        std::vector<float> left(kFrames, 1.0f);
        std::vector<float> right(kFrames, 1.0f);
        const float* in[] = {subnormal.data(), subnormal.data()};
        float* out[] = {left.data(), right.data()};
        ScopedFlushToZero::setWord(host);
        const tresult result = s->processBlock(in, out, kFrames);
        const Word after = ScopedFlushToZero::currentWord();
        ScopedFlushToZero::setWord(saved);
        ASSERT_EQ(result, kResultOk);
        EXPECT_EQ(after & ~kExceptionFlags, host & ~kExceptionFlags) << std::hex << host;
        for (int32 i = 0; i < kFrames && computesOutput; ++i) {
            ASSERT_EQ(left[static_cast<size_t>(i)], 0.0f) << "frame " << i << ", host word " << std::hex << host;
            ASSERT_EQ(right[static_cast<size_t>(i)], 0.0f) << "frame " << i << ", host word " << std::hex << host;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, FxFlushToZero, testing::ValuesIn(kFxBuilds),
                         [](const auto& info) { return std::string(info.param.bundle); });

}  // namespace
}  // namespace zantrel::test
