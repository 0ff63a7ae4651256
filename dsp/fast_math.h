#pragma once
// Two ways to compute the few transcendental functions that a frame of an
// effect cannot avoid: PlainMath, the straightforward library calls, and
// FastMath, short polynomials that run several times faster and stay within
// a few parts in 1e15 of them (sin within a unit or two in the last place;
// the effects' output within 1e-6, as their tests show on a long voice and
// at extreme settings). Effects are written once over a Math parameter; they
// run with FastMath and are tested against PlainMath.

#include <array>
#include <bit>
#include <cstddef>
#include <cmath>
#include <cstdint>

#include "dsp/math_constants.h"

namespace zantrel {

struct PlainMath {
    static double log2(double x) { return std::log2(x); }
    static double levelDb(double x) { return 20.0 * std::log10(x); }  // x > 0
    static double dbToGain(double db) { return std::pow(10.0, db / 20.0); }
    static double tanh(double x) { return std::tanh(x); }
    static double sin(double x) { return std::sin(x); }
    static double cosOfTurns(double turns) { return std::cos(kTwoPi * turns); }
};

// Lanes wider than the baseline's registers only live inside kernels that
// inline all of these, so no such value crosses a call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// c0 + c1 x + c2 x^2 + ... by Estrin's scheme: neighbouring terms pair up,
// and the pairs again in x^2, x^4, ...; a chain of log2(N) steps instead of
// Horner's N, so the processor works on the pairs side by side.
template <typename T, typename C, size_t N>
[[gnu::always_inline]] constexpr T polynomial(T x, const std::array<C, N>& c) {
    if constexpr (N == 1) {
        return T{} + c[0];
    } else {
        std::array<T, (N + 1) / 2> pairs{};
#pragma GCC unroll 16
        for (size_t i = 0; i < N / 2; ++i) pairs[i] = c[2 * i] + x * c[2 * i + 1];
        if constexpr (N % 2 == 1) pairs[N / 2] = T{} + c[N - 1];
        return polynomial<T>(x * x, pairs);
    }
}

// 1/k! for k = 0 .. N-1.
template <size_t N>
inline constexpr std::array<double, N> kInverseFactorials = [] {
    std::array<double, N> c{};
    double factorial = 1.0;
    for (size_t k = 0; k < N; ++k) {
        if (k > 0) factorial *= static_cast<double>(k);
        c[k] = 1.0 / factorial;
    }
    return c;
}();

// The Taylor coefficients of sin r = r + r s S(s) and cos r = 1 + s C(s) in
// s = r^2: S holds -1/3!, 1/5!, ... 1/17!, C holds -1/2!, 1/4!, ... 1/18!.
inline constexpr std::array<double, 8> kSineTail = [] {
    std::array<double, 8> c{};
    for (size_t k = 0; k < 8; ++k) c[k] = (k % 2 == 0 ? -1.0 : 1.0) * kInverseFactorials<19>[2 * k + 3];
    return c;
}();
inline constexpr std::array<double, 9> kCosineTail = [] {
    std::array<double, 9> c{};
    for (size_t k = 0; k < 9; ++k) c[k] = (k % 2 == 0 ? -1.0 : 1.0) * kInverseFactorials<19>[2 * k + 2];
    return c;
}();

// 1/(k+1)! for k = 0 .. 16.
inline constexpr std::array<double, 17> kShiftedInverseFactorials = [] {
    std::array<double, 17> c{};
    for (size_t k = 0; k < 17; ++k) c[k] = kInverseFactorials<18>[k + 1];
    return c;
}();

// (-1)^k / (2k)! and (-1)^k / (2k+1)! for k = 0 .. 9: the Taylor series of
// cos x and sin x / x in x^2.
inline constexpr std::array<double, 10> kCosSeries = [] {
    std::array<double, 10> c{};
    for (size_t k = 0; k < 10; ++k) c[k] = (k % 2 == 0 ? 1.0 : -1.0) * kInverseFactorials<20>[2 * k];
    return c;
}();
inline constexpr std::array<double, 10> kSinSeries = [] {
    std::array<double, 10> c{};
    for (size_t k = 0; k < 10; ++k) c[k] = (k % 2 == 0 ? 1.0 : -1.0) * kInverseFactorials<21>[2 * k + 1];
    return c;
}();

struct FastMath {
    static constexpr std::array<double, 12> kOddReciprocals = {1.0,      1.0 / 3,  1.0 / 5,  1.0 / 7,
                                                               1.0 / 9,  1.0 / 11, 1.0 / 13, 1.0 / 15,
                                                               1.0 / 17, 1.0 / 19, 1.0 / 21, 1.0 / 23};
    static constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to a whole number
    static constexpr double kLn2 = 0.6931471805599453;
    static constexpr double kLog2OfE = 1.4426950408889634;
    static constexpr double kLog2Of10 = 3.321928094887362;
    static constexpr double kDbPerOctave = 6.020599913279624;  // 20 log10(2)

    // log2 of a positive normal number: exponent plus ln(m) / ln 2 for the
    // mantissa m in [sqrt(1/2), sqrt(2)), ln(m) = 2 atanh(s) with
    // s = (m - 1) / (m + 1), |s| <= 0.1716, summed to s^23 (relative 1e-17).
    // Anything else goes to the library.
    static double log2(double x) {
        if (!(x >= 2.2250738585072014e-308 && x <= 1.7976931348623157e308)) return std::log2(x);
        const uint64_t bits = std::bit_cast<uint64_t>(x);
        int exponent = static_cast<int>(bits >> 52) - 1023;
        double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
        if (m > 1.4142135623730951) {
            m *= 0.5;
            ++exponent;
        }
        const double s = (m - 1.0) / (m + 1.0);
        const double series = polynomial(s * s, kOddReciprocals);
        return exponent + (2.0 * s * series) * kLog2OfE;
    }

    // log2 on each lane of V (lanes of doubles, B the same number of 64-bit
    // integers), every lane a positive normal number: the same operations as
    // log2, so the same bits.
    template <typename V, typename B>
    [[gnu::always_inline]] static V log2Lanes(V x) {
        const B bits = reinterpret_cast<B>(x);
        // The biased exponent as a double: its bits put into the mantissa of 2^52.
        V exponent = reinterpret_cast<V>((bits >> 52) | (B{} + 0x4330000000000000LL)) - (4503599627370496.0 + 1023.0);
        V m = reinterpret_cast<V>((bits & 0x000FFFFFFFFFFFFFLL) | 0x3FF0000000000000LL);
        const B above = m > 1.4142135623730951;
        m = above ? m * 0.5 : m;
        exponent = above ? exponent + 1.0 : exponent;
        const V s = (m - 1.0) / (m + 1.0);
        const V series = polynomial<V>(s * s, kOddReciprocals);
        return exponent + (2.0 * s * series) * kLog2OfE;
    }

    // 2^y: 2^n for the nearest whole n times 2^f, |f| <= 1/2, by its Taylor
    // series in f ln 2 to the 14th power (relative 1e-17). |y| beyond 1000
    // goes to the library.
    static double exp2(double y) {
        if (!(std::fabs(y) <= 1000.0)) return std::exp2(y);
        // Nearest whole number by the shift, exact for |y| < 2^51; the low
        // bits of the shifted value hold it as an integer.
        const double shifted = y + kShift;
        const double n = shifted - kShift;
        const double t = (y - n) * kLn2;
        const double p = polynomial(t, kInverseFactorials<15>);
        // 2^n built from its exponent bits; |n| <= 1000 keeps it normal.
        const int64_t whole = std::bit_cast<int64_t>(shifted) - std::bit_cast<int64_t>(kShift);
        return p * std::bit_cast<double>(static_cast<uint64_t>(whole + 1023) << 52);
    }

    // exp2 on each lane, every lane within +-1000: the same operations, the same bits.
    template <typename V, typename B>
    [[gnu::always_inline]] static V exp2Lanes(V y) {
        const V shifted = y + kShift;
        const V n = shifted - kShift;
        const V t = (y - n) * kLn2;
        const V p = polynomial<V>(t, kInverseFactorials<15>);
        const B whole = reinterpret_cast<B>(shifted) - std::bit_cast<int64_t>(kShift);
        return p * reinterpret_cast<V>((whole + 1023) << 52);
    }

    // sin x for |x| <= kSineDomain (an oscillator's angle: 2 pi times a phase
    // below 1, or a little more): x less the nearest whole multiple n of pi/2,
    // then +-sin r or +-cos r of the remainder by their Taylor series to the
    // 17th and 18th power (|r| <= pi/4 + a little: relative 1e-19). pi/2 is
    // taken in three parts, the first two of 50 bits, so n times each is
    // exact and x - n P1 is exact too; the remainder keeps its relative
    // accuracy right next to the zeros of sin, where a sample of a
    // ring-modulated voice is as small as the sine. Within a unit or two in
    // the last place of the library's sin. Anything else goes to the library.
    static constexpr double kSineDomain = 10.0;  // |n| <= 7 keeps n P1 exact
    static constexpr double kTwoOverPi = 0.6366197723675814;
    static constexpr double kHalfPi1 = 0x1.921fb54442d18p+0;
    static constexpr double kHalfPi2 = 0x1.1a62633145c00p-54;
    static constexpr double kHalfPi3 = 0x1.b839a252049c1p-104;

    static double sin(double x) {
        if (!(std::fabs(x) <= kSineDomain)) return std::sin(x);
        const double n = (x * kTwoOverPi + kShift) - kShift;
        const double r = ((x - n * kHalfPi1) - n * kHalfPi2) - n * kHalfPi3;
        const double s = r * r;
        const double m = n - 4.0 * ((n * 0.25 + kShift) - kShift);  // -2 .. 2: n's quadrant
        const double v = (m == 1.0 || m == -1.0) ? 1.0 + s * polynomial(s, kCosineTail)
                                                 : r + r * (s * polynomial(s, kSineTail));
        return (m > 1.5 || m < -0.5) ? -v : v;
    }

    // sin on each lane, every lane within kSineDomain: the same operations,
    // the same bits (and no whole-number lanes, which AVX lacks).
    template <typename V>
    [[gnu::always_inline]] static V sinLanes(V x) {
        const V n = (x * kTwoOverPi + kShift) - kShift;
        const V r = ((x - n * kHalfPi1) - n * kHalfPi2) - n * kHalfPi3;
        const V s = r * r;
        const V m = n - 4.0 * ((n * 0.25 + kShift) - kShift);
        const V cosine = 1.0 + s * polynomial<V>(s, kCosineTail);
        const V sine = r + r * (s * polynomial<V>(s, kSineTail));
        const V v = ((m == 1.0) | (m == -1.0)) ? cosine : sine;
        return ((m > 1.5) | (m < -0.5)) ? -v : v;
    }

    // cos(2 pi t) for a phase t in [0, 1): the circle's symmetries bring t to
    // u in [0, 1/8] without rounding (1 - t, 1/2 - u and 1/4 - u are exact
    // there), and cos or sin of 2 pi u <= pi/4 comes from its Taylor series
    // to the 19th power (error below 1e-20). Other phases go to the library.
    static double cosOfTurns(double t) {
        if (!(t >= 0.0 && t < 1.0)) return std::cos(kTwoPi * t);
        double u = t > 0.5 ? 1.0 - t : t;  // cos(2 pi (1 - t)) = cos(2 pi t)
        const bool negate = u > 0.25;
        if (negate) u = 0.5 - u;  // cos(pi - x) = -cos x
        const double x = kTwoPi * (u > 0.125 ? 0.25 - u : u);
        const double r = u > 0.125 ? x * polynomial(x * x, kSinSeries)  // cos(pi/2 - x) = sin x
                                   : polynomial(x * x, kCosSeries);
        return negate ? -r : r;
    }

    // cosOfTurns on each lane, every lane a phase in [0, 1): both series on
    // every lane, each lane taking the one cosOfTurns takes; the same bits.
    template <typename V, typename B>
    [[gnu::always_inline]] static V cosOfTurnsLanes(V t) {
        V u = t > 0.5 ? 1.0 - t : t;
        const B negate = u > 0.25;
        u = negate ? 0.5 - u : u;
        const B sine = u > 0.125;
        const V x = kTwoPi * (sine ? 0.25 - u : u);
        const V r = sine ? x * polynomial<V>(x * x, kSinSeries) : polynomial<V>(x * x, kCosSeries);
        return negate ? -r : r;
    }

    static double levelDb(double x) { return kDbPerOctave * log2(x); }
    static double dbToGain(double db) { return exp2(db / 20.0 * kLog2Of10); }

    // tanh from e^(2|x|) - 1: a Taylor series of expm1 to the 17th power
    // below |x| = 0.55 keeps the relative accuracy near 0, 1 - 2 / (e^2x + 1)
    // above; beyond |x| = 20 tanh is 1 in double precision.
    static double tanh(double x) {
        const double a = std::fabs(x);
        double r;
        if (a < 0.55) {
            const double t = 2.0 * a;
            // e^t - 1 = t (1 + t/2! + t^2/3! + ...), the factorials shifted by one
            const double e = t * polynomial(t, kShiftedInverseFactorials);
            r = e / (e + 2.0);
        } else if (a < 20.0) {
            r = 1.0 - 2.0 / (exp2(2.0 * a * kLog2OfE) + 1.0);
        } else {
            r = a == a ? 1.0 : a;  // NaN stays NaN
        }
        return std::copysign(r, x);
    }

    // tanh on each lane of finite values: both of tanh's formulas on every
    // lane, then each lane takes the one tanh takes; the same bits.
    template <typename V, typename B>
    [[gnu::always_inline]] static V tanhLanes(V x) {
        const B sign = reinterpret_cast<B>(x) & (B{} + static_cast<long long>(0x8000000000000000ULL));
        const V a = reinterpret_cast<V>(reinterpret_cast<B>(x) & (B{} + 0x7FFFFFFFFFFFFFFFLL));
        const V t = 2.0 * a;
        const V e = t * polynomial<V>(t, kShiftedInverseFactorials);
        const V small = e / (e + 2.0);
        const V capped = a < 20.0 ? a : V{} + 20.0;
        const V large = 1.0 - 2.0 / (exp2Lanes<V, B>(2.0 * capped * kLog2OfE) + 1.0);
        const V r = a < 0.55 ? small : (a < 20.0 ? large : V{} + 1.0);
        return reinterpret_cast<V>(reinterpret_cast<B>(r) | sign);
    }
};

#pragma GCC diagnostic pop

}  // namespace zantrel
