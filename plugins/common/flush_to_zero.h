#pragma once
// Flush-to-zero and denormals-are-zero for the length of one audio call.
//
// Filter states and envelopes that decay in silence end up as subnormal
// numbers, and most processors compute with those many times more slowly:
// a plug-in that idles on silence would cost more than one that works. Each
// plug-in's `process` holds one of these guards: on entry it turns both modes
// on, and on exit it puts back the caller's whole control word, so the host's
// own mode (and its exception flags) are never changed. Only values below the
// smallest normal number (about 1.2e-38 in float, 2.2e-308 in double) are
// affected; they read and compute as zero.

#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <xmmintrin.h>
#define ZANTREL_FLUSH_MXCSR 1
#elif defined(__aarch64__)
#define ZANTREL_FLUSH_FPCR 1
#endif

namespace zantrel {

class ScopedFlushToZero {
public:
#if defined(ZANTREL_FLUSH_MXCSR)
    using Word = uint32_t;
    static constexpr Word kFlushBits = 0x8040;  // FTZ (bit 15) and DAZ (bit 6) of MXCSR
    static Word currentWord() { return _mm_getcsr(); }
    static void setWord(Word w) { _mm_setcsr(w); }
#elif defined(ZANTREL_FLUSH_FPCR)
    using Word = uint64_t;
    static constexpr Word kFlushBits = Word{1} << 24;  // FZ of FPCR flushes inputs and results alike
    static Word currentWord() {
        Word w;
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(w));
        return w;
    }
    static void setWord(Word w) { __asm__ __volatile__("msr fpcr, %0" : : "r"(w)); }
#else
    using Word = uint32_t;  // no known control word: the guard does nothing
    static constexpr Word kFlushBits = 0;
    static Word currentWord() { return 0; }
    static void setWord(Word) {}
#endif

    ScopedFlushToZero() : saved_(currentWord()) { setWord(saved_ | kFlushBits); }
    ~ScopedFlushToZero() { setWord(saved_); }
    ScopedFlushToZero(const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

private:
    Word saved_;
};

}  // namespace zantrel
