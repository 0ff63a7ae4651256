#include "dsp/character.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "dsp/biquad_pair.h"
#include "dsp/double_pair.h"
#include "dsp/fast_math.h"
#include "dsp/math_constants.h"
#include "dsp/mix_output.h"
#include "dsp/sample_guard.h"
#include "dsp/sample_rate.h"

// Lanes stay inside the column kernels, everything they pass through inlined.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zantrel {

namespace {

constexpr int kMixRow = 4;
constexpr int kOutputRow = 5;

constexpr double kWahLowestHz = 80.0;
constexpr double kWahHighestFraction = 0.4;
constexpr double kWahLowestQuality = 0.3;
constexpr double kDrivePerPercent = 0.08;

}  // namespace

// A run goes in pieces: first every frame's filters (which carry from frame
// to frame) and oscillator phase, then what each frame makes of them, which
// does not carry, several frames at a time.
struct FxCharacter::Piece {
    static constexpr int kFrames = 64;
    double left[kFrames];   // the filters' outputs
    double right[kFrames];
    double phase[kFrames];  // the oscillator's phase at each frame, before its step
};

// The band limit is a design of the controls alone: made at the first frame
// of the run that redesigns, and set again at every later one.
struct FxCharacter::BandLimit {
    double lowCutHz = 0.0;
    double highCutHz = 0.0;
    bool designed = false;
    BiquadCoefficients highPass;
    BiquadCoefficients lowPass;
};

void FxCharacter::reset(double rate) {
    sampleRate = clampSampleRate(rate);
    phase = 0.0;
    updateCounter = 0;
    for (Biquad& s : sections) s.clearState();
}

void FxCharacter::tracePhase(double step, int frames, Piece& p) {
    double at = phase;  // a local, which the stores below cannot touch
    for (int i = 0; i < frames; ++i) {
        p.phase[i] = at;
        at += step;
        if (at >= 1.0) at -= 1.0;
    }
    phase = at;
}

namespace {

// Frames of both channels through one or two pairs of sections in series,
// left and right side by side.
ZANTREL_AVX_CLONES
void filterFrames(BiquadPair& first, BiquadPair* second, const float* left, const float* right, int frames,
                  double* outL, double* outR) {
    BiquadPair a = first;
    if (second == nullptr) {
        for (int k = 0; k < frames; ++k) {
            const DoublePair y = a.process(DoublePair{left[k], right[k]});
            outL[k] = y[0];
            outR[k] = y[1];
        }
    } else {
        BiquadPair b = *second;
        for (int k = 0; k < frames; ++k) {
            const DoublePair y = b.process(a.process(DoublePair{left[k], right[k]}));
            outL[k] = y[0];
            outR[k] = y[1];
        }
        *second = b;
    }
    first = a;
}

}  // namespace

void FxCharacter::bandLimit(const StereoBlock& b, int start, int frames, BandLimit& d, Piece& p) {
    for (int i = 0; i < frames;) {
        const uint32_t due = updateCounter & kBandLimitUpdateMask;
        if (due == 0) {
            if (!d.designed) {
                d.highPass = designHighPass(d.lowCutHz, sampleRate);
                d.lowPass = designLowPass(d.highCutHz, sampleRate);
                d.designed = true;
            }
            sections[0].setCoefficients(d.highPass);
            sections[1].setCoefficients(d.lowPass);
            sections[2].setCoefficients(d.highPass);
            sections[3].setCoefficients(d.lowPass);
        }
        // Up to the next redesign, left and right side by side.
        const int until = std::min(frames, i + static_cast<int>(kBandLimitUpdateMask + 1 - due));
        BiquadPair first(sections[0], sections[2]);
        BiquadPair second(sections[1], sections[3]);
        filterFrames(first, &second, b.left + start + i, b.right + start + i, until - i, p.left + i, p.right + i);
        first.storeStates(sections[0], sections[2]);
        second.storeStates(sections[1], sections[3]);
        updateCounter += static_cast<uint32_t>(until - i);
        i = until;
    }
}

void FxCharacter::wah(const StereoBlock& b, int start, int frames, const FxControls& c, Piece& p) {
    const double quality = std::max(c[3], kWahLowestQuality);
    const double highestHz = kWahHighestFraction * sampleRate;
    for (int i = 0; i < frames;) {
        const uint32_t due = updateCounter & kWahUpdateMask;
        if (due == 0) {
            double f = c[1] + c[2] * std::sin(kTwoPi * p.phase[i]);
            f = f < kWahLowestHz ? kWahLowestHz : std::min(f, highestHz);
            const BiquadCoefficients bandPass = designBandPass(f, quality, sampleRate);
            sections[0].setCoefficients(bandPass);
            sections[2].setCoefficients(bandPass);
        }
        const int until = std::min(frames, i + static_cast<int>(kWahUpdateMask + 1 - due));
        BiquadPair pair(sections[0], sections[2]);
        filterFrames(pair, nullptr, b.left + start + i, b.right + start + i, until - i, p.left + i, p.right + i);
        pair.storeStates(sections[0], sections[2]);
        updateCounter += static_cast<uint32_t>(until - i);
        i = until;
    }
}

namespace {

// What each kind makes of a frame, written once for one sample (V = double)
// and for lanes of samples side by side: the same operations on each.
struct Saturation {  // the radio voice: clean y + colour tanh(drive y) / norm
    double drive;
    double colour;
    double clean;
    double norm;
};
struct Ring {  // the robot vox: y times a carrier of depth sin + steady
    double depth;
    double steady;
};
struct Pulse {  // the tremolo: the input times a gain that follows a shaped sine
    double shape;
    double halfDepth;
    double offset;  // of the right channel's oscillator, in cycles
};

// tanh and sin of one sample by Math, of lanes by FastMath's lanes.
template <typename Math>
struct Of {
    static double tanh(double v) { return Math::tanh(v); }
    static double sin(double v) { return Math::sin(v); }
    template <typename V>
    [[gnu::always_inline]] static V tanh(V v) {
        return FastMath::tanhLanes<V, decltype(v < v)>(v);
    }
    template <typename V>
    [[gnu::always_inline]] static V sin(V v) {
        return FastMath::sinLanes<V>(v);
    }
};

template <typename Math, typename V>
[[gnu::always_inline]] inline V saturated(V y, const Saturation& s) {
    return s.clean * y + s.colour * Of<Math>::tanh(s.drive * y) / s.norm;
}

template <typename V>
[[gnu::always_inline]] inline V ringModulated(V y, V sine, const Ring& r) {
    return y * (r.depth * sine + r.steady);
}

// Blends a sine toward the square wave of the same sign.
template <typename V>
[[gnu::always_inline]] inline V shaped(V s, double shape) {
    return (1.0 - shape) * s + (s >= 0.0 ? shape - V{} : -shape - V{});
}

template <typename V>
[[gnu::always_inline]] inline V pulsed(V x, V shapedSine, const Pulse& p) {
    return (1.0 - p.halfDepth * (1.0 - shapedSine)) * x;
}

template <typename V>
[[gnu::always_inline]] inline V lanesAt(const double* samples, int i) {
    if constexpr (std::is_same_v<V, double>) {
        return samples[i];
    } else {
        return loadLanes<V>(samples + i);
    }
}

template <typename V>
struct Wet {
    V left;
    V right;
};

// The frames of a piece, and where they go out: `wet(xL, xR, i)` gives the
// wet pair of frames i.. from the dry pair, then the mix and output stage.
// Lanes (double: none) take as many frames at a time as they hold, where
// `lanes`; the rest go one at a time.
template <typename Lanes>
struct Outlet {
    const StereoBlock& block;
    int start;
    const MixOutputStage& out;

    template <typename WetOf>
    [[gnu::always_inline]] void run(int frames, bool lanes, WetOf&& wetOf) const {
        const float* inL = block.left + start;
        const float* inR = block.right + start;
        float* outL = block.outLeft + start;
        float* outR = block.outRight + start;
        int i = 0;
        if constexpr (!std::is_same_v<Lanes, double>) {
            constexpr int kLanes = sizeof(Lanes) / sizeof(double);
            if (lanes) {
                for (; i + kLanes <= frames; i += kLanes) {
                    const Lanes xL = loadWidened<Lanes>(inL + i);
                    const Lanes xR = loadWidened<Lanes>(inR + i);
                    const Wet<Lanes> wet = wetOf(xL, xR, i);
                    storeGuarded(outL + i, out.mixed(xL, wet.left));
                    storeGuarded(outR + i, out.mixed(xR, wet.right));
                }
            }
        }
        for (; i < frames; ++i) {
            const double xL = inL[i];
            const double xR = inR[i];
            const Wet<double> wet = wetOf(xL, xR, i);
            outL[i] = out.apply(xL, wet.left);
            outR[i] = out.apply(xR, wet.right);
        }
    }
};

template <typename Math, typename Lanes>
[[gnu::always_inline]] inline void radioColumns(const FxCharacter::Piece& p, const Outlet<Lanes>& o, int frames,
                                                const Saturation& s, bool lanes) {
    o.run(frames, lanes, [&]<typename V>(V, V, int i) ZANTREL_INLINE {
        return Wet<V>{saturated<Math>(lanesAt<V>(p.left, i), s), saturated<Math>(lanesAt<V>(p.right, i), s)};
    });
}

template <typename Math, typename Lanes>
[[gnu::always_inline]] inline void robotColumns(const FxCharacter::Piece& p, const Outlet<Lanes>& o, int frames,
                                                const Ring& r, bool lanes) {
    o.run(frames, lanes, [&]<typename V>(V, V, int i) ZANTREL_INLINE {
        const V sine = Of<Math>::sin(kTwoPi * lanesAt<V>(p.phase, i));
        return Wet<V>{ringModulated(lanesAt<V>(p.left, i), sine, r), ringModulated(lanesAt<V>(p.right, i), sine, r)};
    });
}

template <typename Math, typename Lanes>
[[gnu::always_inline]] inline void tremoloColumns(const FxCharacter::Piece& p, const Outlet<Lanes>& o, int frames,
                                                  const Pulse& pulse, bool lanes) {
    o.run(frames, lanes, [&]<typename V>(V xL, V xR, int i) ZANTREL_INLINE {
        const V phase = lanesAt<V>(p.phase, i);
        const V sL = shaped(Of<Math>::sin(kTwoPi * phase), pulse.shape);
        // Without a stereo offset both sines are of the same angle.
        const V sR = pulse.offset == 0.0 ? sL : shaped(Of<Math>::sin(kTwoPi * (phase + pulse.offset)), pulse.shape);
        return Wet<V>{pulsed(xL, sL, pulse), pulsed(xR, sR, pulse)};
    });
}

template <typename Lanes>
[[gnu::always_inline]] inline void wahColumns(const FxCharacter::Piece& p, const Outlet<Lanes>& o, int frames,
                                              bool lanes) {
    o.run(frames, lanes,
          [&]<typename V>(V, V, int i) ZANTREL_INLINE { return Wet<V>{lanesAt<V>(p.left, i), lanesAt<V>(p.right, i)}; });
}

// The kernels with lanes (FastMath only).
ZANTREL_LANE_KERNEL(radioColumnsFast,
                    (const FxCharacter::Piece& p, const StereoBlock& b, int start, const MixOutputStage& out,
                     int frames, const Saturation& s),
                    radioColumns<FastMath>(p, Outlet<Lanes>{b, start, out}, frames, s, true);)
ZANTREL_LANE_KERNEL(robotColumnsFast,
                    (const FxCharacter::Piece& p, const StereoBlock& b, int start, const MixOutputStage& out,
                     int frames, const Ring& r, bool lanes),
                    robotColumns<FastMath>(p, Outlet<Lanes>{b, start, out}, frames, r, lanes);)
ZANTREL_LANE_KERNEL(tremoloColumnsFast,
                    (const FxCharacter::Piece& p, const StereoBlock& b, int start, const MixOutputStage& out,
                     int frames, const Pulse& pulse, bool lanes),
                    tremoloColumns<FastMath>(p, Outlet<Lanes>{b, start, out}, frames, pulse, lanes);)
ZANTREL_LANE_KERNEL(wahColumnsFast,
                    (const FxCharacter::Piece& p, const StereoBlock& b, int start, const MixOutputStage& out,
                     int frames),
                    wahColumns(p, Outlet<Lanes>{b, start, out}, frames, true);)

}  // namespace

template <typename Math>
void FxCharacter::processBlockWith(const StereoBlock& b, const FxControls& c, FxKind kind) {
    constexpr bool kFast = std::is_same_v<Math, FastMath>;
    const double phaseStep = (kind == FxKind::radioVoice ? 0.0 : c[0]) / sampleRate;
    const MixOutputStage out(c[kMixRow], c[kOutputRow]);
    BandLimit design{};
    design.lowCutHz = kind == FxKind::robotVox ? c[2] : c[1];
    design.highCutHz = kind == FxKind::robotVox ? c[3] : c[2];
    const double drive = 1.0 + kDrivePerPercent * c[0];
    const double colour = c[3] / 100.0;
    const Saturation saturation{drive, colour, 1.0 - colour, kind == FxKind::radioVoice ? Math::tanh(drive) : 1.0};
    const double depth = c[1] / 100.0;
    const Ring ring{depth, 1.0 - depth};
    const Pulse pulse{c[2] / 100.0, 0.5 * (c[1] / 100.0), c[3] / 200.0};

    Piece piece;
    for (int start = 0; start < b.frames; start += Piece::kFrames) {
        const int n = std::min(Piece::kFrames, b.frames - start);
        const Outlet<double> plain{b, start, out};
        // A phase in [0, 1) stepped by less than 1 stays in [0, 1), so every
        // angle of the piece lies within the fast sine's domain.
        const bool tame = phase >= 0.0 && phase < 1.0 && phaseStep >= 0.0 && phaseStep < 1.0;
        switch (kind) {
            case FxKind::radioVoice:
                // No oscillator: a step of 0 leaves a phase in [0, 1) as it is.
                if (!(phase >= 0.0 && phase < 1.0 && !std::signbit(phase))) tracePhase(phaseStep, n, piece);
                bandLimit(b, start, n, design, piece);
                if constexpr (kFast) {
                    radioColumnsFast(piece, b, start, out, n, saturation);
                } else {
                    radioColumns<Math>(piece, plain, n, saturation, false);
                }
                break;
            case FxKind::robotVox:
                tracePhase(phaseStep, n, piece);
                bandLimit(b, start, n, design, piece);
                if constexpr (kFast) {
                    robotColumnsFast(piece, b, start, out, n, ring, tame);
                } else {
                    robotColumns<Math>(piece, plain, n, ring, false);
                }
                break;
            case FxKind::autoWah:
                tracePhase(phaseStep, n, piece);
                wah(b, start, n, c, piece);
                if constexpr (kFast) {
                    wahColumnsFast(piece, b, start, out, n);
                } else {
                    wahColumns(piece, plain, n, false);
                }
                break;
            case FxKind::tremolo: {
                tracePhase(phaseStep, n, piece);
                // The right channel's angle, 2 pi (phase + offset), stays below 3 pi.
                const bool lanes = tame && pulse.offset >= -0.5 && pulse.offset <= 0.5;
                if constexpr (kFast) {
                    tremoloColumnsFast(piece, b, start, out, n, pulse, lanes);
                } else {
                    tremoloColumns<Math>(piece, plain, n, pulse, false);
                }
                break;
            }
            default:
                tracePhase(phaseStep, n, piece);
                plain.run(n, false, [](double xL, double xR, int) { return Wet<double>{xL, xR}; });
                break;
        }
    }
}

template void FxCharacter::processBlockWith<PlainMath>(const StereoBlock&, const FxControls&, FxKind);
template void FxCharacter::processBlockWith<FastMath>(const StereoBlock&, const FxControls&, FxKind);

void FxCharacter::processBlock(const StereoBlock& b, const FxControls& c, FxKind kind) {
    processBlockWith<FastMath>(b, c, kind);
}

}  // namespace zantrel
