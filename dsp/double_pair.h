#pragma once
// Doubles side by side in one vector register. Every operation acts on each
// lane as the same IEEE operation on a scalar would, so channels or bands
// computed as lanes of one vector give exactly the bits their scalar
// computations give; they only take fewer instructions. Where the processor
// has no register that wide, the compiler splits the vector into halves.
// Quads and octs are only handled inside kernels (passing one by value to a
// function built without AVX would change the calling convention).

#include <cstring>

namespace zantrel {

using DoublePair = double __attribute__((vector_size(16)));
using DoubleQuad = double __attribute__((vector_size(32)));
using DoubleOct = double __attribute__((vector_size(64)));

// Lane masks: all bits set or none, as comparisons of lanes give them.
using BitsPair = long long __attribute__((vector_size(16)));
using BitsQuad = long long __attribute__((vector_size(32)));
using BitsOct = long long __attribute__((vector_size(64)));
inline constexpr long long kMagnitudeBits = 0x7FFFFFFFFFFFFFFFLL;  // all but the sign

inline DoublePair pairOf(double both) { return DoublePair{both, both}; }

// |x| of each lane, as std::fabs gives it: the sign bit cleared.
inline DoublePair absolute(DoublePair x) {
    return reinterpret_cast<DoublePair>(reinterpret_cast<BitsPair>(x) & (BitsPair{} + kMagnitudeBits));
}

// Lanes of consecutive values in memory, which need not be aligned as the
// vector is, and back.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <typename V>
[[gnu::always_inline]] inline V loadLanes(const double* from) {
    V v;
    std::memcpy(&v, from, sizeof v);
    return v;
}
template <typename V>
[[gnu::always_inline]] inline void storeLanes(double* to, V v) {
    std::memcpy(to, &v, sizeof v);
}
// Floats as doubles (exactly), and doubles rounded to floats as a
// static_cast rounds each, as many as V has lanes.
template <int kBytes>
struct FloatLanes;
template <>
struct FloatLanes<8> {
    using type = float __attribute__((vector_size(8)));
};
template <>
struct FloatLanes<16> {
    using type = float __attribute__((vector_size(16)));
};
template <>
struct FloatLanes<32> {
    using type = float __attribute__((vector_size(32)));
};
template <typename V>
using FloatsOf = typename FloatLanes<sizeof(V) / 2>::type;
template <typename V>
[[gnu::always_inline]] inline V loadWidened(const float* from) {
    FloatsOf<V> f;
    std::memcpy(&f, from, sizeof f);
    return __builtin_convertvector(f, V);
}
template <typename V>
[[gnu::always_inline]] inline void storeNarrowed(float* to, V v) {
    const FloatsOf<V> f = __builtin_convertvector(v, FloatsOf<V>);
    std::memcpy(to, &f, sizeof f);
}
#pragma GCC diagnostic pop

}  // namespace zantrel

// Where GCC builds for x86-64 ELF it can compile a kernel for AVX-512 (with
// its 32 registers for lanes of every width), AVX2 (the first with
// whole-width integer lanes), AVX and the baseline, and pick one when the
// library loads.
// The core is built without contracting a product and a sum into one fused
// multiply-add (dsp/CMakeLists.txt), so every version computes the same bits.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
#define ZANTREL_AVX_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "avx", "default")))
#else
#define ZANTREL_AVX_CLONES
#endif

// Defines the kernel `name` (parameters in parentheses) whose body uses the
// type Lanes: built for each kind of processor with the widest lanes it
// holds whole (eight doubles with AVX-512, four with AVX2 or AVX, two on the
// baseline; a wider vector would be split and its comparisons done one lane
// at a time), the version picked when the library loads.
// One version of such a kernel: `lanes` for the processor `target`.
#define ZANTREL_LANE_VERSION(target, lanes, name, parameters, ...) \
    target void name parameters {                                  \
        using Lanes = lanes;                                       \
        __VA_ARGS__                                                \
    }
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
#define ZANTREL_LANE_KERNEL(name, parameters, ...)                                                         \
    ZANTREL_LANE_VERSION(__attribute__((target("avx512f"))), DoubleOct, name, parameters, __VA_ARGS__)    \
    ZANTREL_LANE_VERSION(__attribute__((target("avx2"))), DoubleQuad, name, parameters, __VA_ARGS__)      \
    ZANTREL_LANE_VERSION(__attribute__((target("avx"))), DoubleQuad, name, parameters, __VA_ARGS__)       \
    ZANTREL_LANE_VERSION(__attribute__((target("default"))), DoublePair, name, parameters, __VA_ARGS__)
#else
#define ZANTREL_LANE_KERNEL(name, parameters, ...) ZANTREL_LANE_VERSION(, DoublePair, name, parameters, __VA_ARGS__)
#endif
// A lambda that works on lanes inside such a kernel: inlined into each
// version, so it is built for that version's processor.
#define ZANTREL_INLINE __attribute__((always_inline))
