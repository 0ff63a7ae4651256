#pragma once
// Doubles side by side in one vector register. Every operation acts on each
// lane as the same IEEE operation on a scalar would, so channels or bands
// computed as lanes of one vector give exactly the bits their scalar
// computations give; they only take fewer instructions. Where the processor
// has no register that wide, the compiler splits the vector into halves.
// Quads are only handled inside kernels (passing one by value to a function
// built without AVX would change the calling convention).

namespace zantrel {

using DoublePair = double __attribute__((vector_size(16)));
using DoubleQuad = double __attribute__((vector_size(32)));

// Lane masks: all bits set or none, as comparisons of lanes give them.
using BitsPair = long long __attribute__((vector_size(16)));
using BitsQuad = long long __attribute__((vector_size(32)));
inline constexpr long long kMagnitudeBits = 0x7FFFFFFFFFFFFFFFLL;  // all but the sign

inline DoublePair pairOf(double both) { return DoublePair{both, both}; }

// |x| of each lane, as std::fabs gives it: the sign bit cleared.
inline DoublePair absolute(DoublePair x) {
    return reinterpret_cast<DoublePair>(reinterpret_cast<BitsPair>(x) & (BitsPair{} + kMagnitudeBits));
}

}  // namespace zantrel

// Where GCC builds for x86-64 ELF it can compile a kernel twice, for AVX and
// for the baseline, and pick one when the library loads; AVX has no fused
// multiply-add, so both versions compute the same bits.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
#define ZANTREL_AVX_CLONES __attribute__((target_clones("avx", "default")))
#else
#define ZANTREL_AVX_CLONES
#endif
