#include "plugins/common/flush_to_zero.h"

#include <gtest/gtest.h>

#include <cfenv>

namespace zantrel {
namespace {

// Kept out of the optimiser's reach so the arithmetic runs in the current mode.
volatile double gSubnormal = 1e-310;
volatile double gTiny = 1e-300;

// A subnormal operand (denormals-are-zero) and a subnormal result (flush-to-zero).
bool subnormalOperandReadsAsZero() { return gSubnormal * 1.0 == 0.0; }
bool subnormalResultIsFlushed() { return gTiny * 1e-10 == 0.0; }

TEST(ScopedFlushToZero, FlushesSubnormalsOnlyWhileItLives) {
    ASSERT_FALSE(subnormalOperandReadsAsZero());
    {
        const ScopedFlushToZero guard;
        EXPECT_TRUE(subnormalOperandReadsAsZero());
        EXPECT_TRUE(subnormalResultIsFlushed());
    }
    EXPECT_FALSE(subnormalOperandReadsAsZero());
    EXPECT_FALSE(subnormalResultIsFlushed());
}

// The caller's whole control word comes back: its rounding, its own flush
// bits and the exception flags it had, whatever ran inside.
TEST(ScopedFlushToZero, RestoresTheCallersControlWordExactly) {
    using Word = ScopedFlushToZero::Word;
    const Word original = ScopedFlushToZero::currentWord();
    ASSERT_EQ(std::fesetround(FE_TOWARDZERO), 0);
    const Word towardZero = ScopedFlushToZero::currentWord();
    for (const Word caller : {towardZero, towardZero | ScopedFlushToZero::kFlushBits}) {
        ScopedFlushToZero::setWord(caller);
        {
            const ScopedFlushToZero outer;
            const ScopedFlushToZero inner;  // nested calls restore in turn
            volatile double x = 1.0;
            x = x / 3.0;  // raises the inexact flag inside
        }
        EXPECT_EQ(ScopedFlushToZero::currentWord(), caller);
        EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
    }
    ScopedFlushToZero::setWord(original);
}

}  // namespace
}  // namespace zantrel
