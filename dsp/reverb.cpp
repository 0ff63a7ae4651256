#include "dsp/reverb.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>
#include <utility>

#include "dsp/double_pair.h"
#include "dsp/math_constants.h"
#include "dsp/sample_guard.h"
#include "dsp/sample_rate.h"

// Lanes stay inside the kernels.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zantrel {

namespace {

constexpr double kPredelayLineSeconds = 0.13;
constexpr double kCombLineSeconds = 0.12;
constexpr double kDiffuserLineSeconds = 0.025;
constexpr double kDiffuserSeconds[FxReverb::kDiffusersPerChannel] = {0.006, 0.013};
constexpr double kMinDecaySeconds = 0.25;
constexpr double kMaxFeedback = 0.96;

enum Row { predelayMs, roomSize, decaySeconds, dampingHz, diffusion, width, mix, outputDb };

// Sizes the line for the rate and clears it; assign keeps the storage when
// its capacity suffices.
void sizeLine(std::vector<double>& line, double seconds, double rate) {
    line.assign(static_cast<size_t>(seconds * rate) + 1, 0.0);
}

// Delay in whole samples, limited to 1..maxDelay; the limit is applied before
// the conversion so no control value can leave the line or overflow the cast.
size_t boundedDelay(double samples, size_t maxDelay) {
    if (!(samples >= 1.0)) return 1;
    if (samples >= static_cast<double>(maxDelay)) return maxDelay;
    return static_cast<size_t>(samples);
}

// Read position `delay` samples behind the write position, wrapped once:
// 1 <= delay < size and writePos < size keep the sum below twice the size.
size_t behind(size_t writePos, size_t size, size_t delay) {
    const size_t at = writePos + size - delay;
    return at >= size ? at - size : at;
}

size_t advanced(size_t pos, size_t size) { return pos + 1 == size ? 0 : pos + 1; }

}  // namespace

// What the controls and the rate fix for the reverberator over a run of
// frames, each value computed by the formula that would compute it per frame.
struct FxReverb::Settings {
    size_t predelay[2];  // samples per channel; 0 feeds the combs the input itself
    size_t combDelay[2 * kCombsPerChannel];
    double feedback[2 * kCombsPerChannel];
    double damping;
    size_t diffuserDelay[2 * kDiffusersPerChannel];
    double diffusionGain;
};

// Mid/side width, then the dry/wet blend and the output gain.
struct FxReverb::OutputStage {
    double widthPercent;
    double wetShare;
    double dryShare;
    double gain;

    explicit OutputStage(const FxControls& c)
        : widthPercent(c[width]),
          wetShare(c[mix] / 100.0),
          dryShare(1.0 - wetShare),
          gain(std::pow(10.0, c[outputDb] / 20.0)) {}

    void apply(double xL, double xR, double wetL, double wetR, float& outL, float& outR) const {
        const double mid = (wetL + wetR) * 0.5;
        const double side = (wetL - wetR) * 0.5;
        const double sideWidth = widthPercent * side / 100.0;
        outL = guardSample(gain * (dryShare * xL + wetShare * (mid + sideWidth)));
        outR = guardSample(gain * (dryShare * xR + wetShare * (mid - sideWidth)));
    }
};

FxReverb::Settings FxReverb::settingsFor(const FxControls& c) const {
    static constexpr double lengths[2 * kCombsPerChannel] = {0.0297, 0.0371, 0.0411, 0.0533,
                                                             0.0307, 0.0329, 0.0443, 0.0569};
    Settings s{};
    const double predelaySamples = c[predelayMs] * sampleRate / 1000.0;
    const std::vector<double>* pre[2] = {&predelayL, &predelayR};
    for (int ch = 0; ch < 2; ++ch) {
        s.predelay[ch] = 0;
        if (predelaySamples >= 0.5) {
            const size_t maxDelay = pre[ch]->size() - 1;
            s.predelay[ch] = predelaySamples >= static_cast<double>(maxDelay)
                                 ? maxDelay
                                 : static_cast<size_t>(roundHalfAway(predelaySamples));
        }
    }
    const double scale = 0.65 + 0.008 * c[roomSize];
    s.damping = 1.0 - std::exp(-kTwoPi * c[dampingHz] / sampleRate);
    const double decay = std::fmax(c[decaySeconds], kMinDecaySeconds);
    for (int j = 0; j < 2 * kCombsPerChannel; ++j) {
        const double lengthSeconds = lengths[j] * scale;
        s.combDelay[j] = boundedDelay(std::trunc(sampleRate * lengthSeconds), combs[j].line.size() - 1);
        s.feedback[j] = std::fmin(std::pow(10.0, -3.0 * lengthSeconds / decay), kMaxFeedback);
    }
    s.diffusionGain = 0.15 + 0.0055 * c[diffusion];
    for (int d = 0; d < 2 * kDiffusersPerChannel; ++d) {
        s.diffuserDelay[d] = boundedDelay(std::trunc(sampleRate * kDiffuserSeconds[d % kDiffusersPerChannel]),
                                          diffusers[d].line.size() - 1);
    }
    return s;
}


void FxReverb::reset(double rate) {
    sampleRate = clampSampleRate(rate);
    sizeLine(predelayL, kPredelayLineSeconds, sampleRate);
    sizeLine(predelayR, kPredelayLineSeconds, sampleRate);
    predelayPos[0] = predelayPos[1] = 0;
    for (Tap& comb : combs) {
        comb.pos = 0;
        comb.lowpass = 0.0;
        sizeLine(comb.line, kCombLineSeconds, sampleRate);
    }
    for (Tap& diffuser : diffusers) {
        sizeLine(diffuser.line, kDiffuserLineSeconds, sampleRate);
        diffuser.pos = 0;
    }
}

double FxReverb::processChannel(int channel, double x, const Settings& s) {
    // Predelay: read before write, so D samples of delay and none at D = 0.
    double* pre = channel == 0 ? predelayL.data() : predelayR.data();
    const size_t preSize = channel == 0 ? predelayL.size() : predelayR.size();
    size_t& prePos = predelayPos[channel];
    const double p = s.predelay[channel] == 0 ? x : pre[behind(prePos, preSize, s.predelay[channel])];
    pre[prePos] = x;
    prePos = advanced(prePos, preSize);

    // Combs: the sum takes the undamped read, the feedback the damped state.
    double sum = 0.0;
    for (int j = channel * kCombsPerChannel; j < (channel + 1) * kCombsPerChannel; ++j) {
        Tap& comb = combs[j];
        double* line = comb.line.data();
        const size_t size = comb.line.size();
        const double y = line[behind(comb.pos, size, s.combDelay[j])];
        comb.lowpass += s.damping * (y - comb.lowpass);
        line[comb.pos] = p + s.feedback[j] * comb.lowpass;
        comb.pos = advanced(comb.pos, size);
        sum += 0.25 * y;
    }

    // Diffusers: Schroeder all-passes, 6 ms then 13 ms.
    double u = sum;
    for (int k = channel * kDiffusersPerChannel; k < (channel + 1) * kDiffusersPerChannel; ++k) {
        Tap& diffuser = diffusers[k];
        double* line = diffuser.line.data();
        const size_t size = diffuser.line.size();
        const double v = line[behind(diffuser.pos, size, s.diffuserDelay[k])];
        const double out = v - s.diffusionGain * u;
        line[diffuser.pos] = u + s.diffusionGain * out;
        diffuser.pos = advanced(diffuser.pos, size);
        u = out;
    }
    return u;
}

bool FxReverb::inStep() const {
    const size_t combSize = combs[0].line.size();
    for (const Tap& comb : combs) {
        if (comb.line.size() != combSize || comb.pos != combs[0].pos) return false;
    }
    for (const Tap& diffuser : diffusers) {
        if (diffuser.line.size() != diffusers[0].line.size() || diffuser.pos != diffusers[0].pos) return false;
    }
    return predelayR.size() == predelayL.size() && predelayPos[1] == predelayPos[0];
}

namespace {

// Where a piece of a run reads and writes, and what it fills in: lines are
// read `delay` samples behind where they are written, and no read of a piece
// lies in the stretch the piece writes, so the frames' wet paths, which carry
// nothing from frame to frame within the piece, go several frames at a time.
struct WetPiece {
    static constexpr int kCombs = 2 * FxReverb::kCombsPerChannel;
    static constexpr int kDiffusers = 2 * FxReverb::kDiffusersPerChannel;
    const double* combIn[kCombs];  // 0..3 left, 4..7 right
    const double* diffuserIn[kDiffusers];
    double* diffuserOut[kDiffusers];
    const float* left;
    const float* right;
    float* outLeft;
    float* outRight;
};

struct WetShape {
    double diffusion;
    double widthPercent;
    double wetShare;
    double dryShare;
    double gain;
};

// The comb sums (comb 0 first), the diffusers in series, mid/side width and
// the dry/wet and output stage: per frame the operations of the frame's plain
// computation, so each lane keeps its bits.
ZANTREL_LANE_KERNEL(wetFrames, (const WetPiece& w, const WetShape& shape, int frames), {
    constexpr int kLanes = sizeof(Lanes) / sizeof(double);
    constexpr int kPerChannel = FxReverb::kCombsPerChannel;
    constexpr int kDiffusersPer = FxReverb::kDiffusersPerChannel;
    auto wetOf = [&]<typename V>(int t) ZANTREL_INLINE {
        V u[2];
        for (int ch = 0; ch < 2; ++ch) {
            V sum = V{} + 0.0;
            for (int j = 0; j < kPerChannel; ++j) {
                V y;
                if constexpr (std::is_same_v<V, double>) {
                    y = w.combIn[ch * kPerChannel + j][t];
                } else {
                    y = loadLanes<V>(w.combIn[ch * kPerChannel + j] + t);
                }
                sum += 0.25 * y;
            }
            u[ch] = sum;
            for (int k = ch * kDiffusersPer; k < (ch + 1) * kDiffusersPer; ++k) {
                V v;
                if constexpr (std::is_same_v<V, double>) {
                    v = w.diffuserIn[k][t];
                } else {
                    v = loadLanes<V>(w.diffuserIn[k] + t);
                }
                const V o = v - shape.diffusion * u[ch];
                const V written = u[ch] + shape.diffusion * o;
                if constexpr (std::is_same_v<V, double>) {
                    w.diffuserOut[k][t] = written;
                } else {
                    storeLanes(w.diffuserOut[k] + t, written);
                }
                u[ch] = o;
            }
        }
        const V mid = (u[0] + u[1]) * 0.5;
        const V side = (u[0] - u[1]) * 0.5;
        const V sideWidth = shape.widthPercent * side / 100.0;
        return std::pair<V, V>{mid + sideWidth, mid - sideWidth};
    };
    int t = 0;
    for (; t + kLanes <= frames; t += kLanes) {
        const auto [wetL, wetR] = wetOf.template operator()<Lanes>(t);
        const Lanes xL = loadWidened<Lanes>(w.left + t);
        const Lanes xR = loadWidened<Lanes>(w.right + t);
        storeGuarded(w.outLeft + t, shape.gain * (shape.dryShare * xL + shape.wetShare * wetL));
        storeGuarded(w.outRight + t, shape.gain * (shape.dryShare * xR + shape.wetShare * wetR));
    }
    for (; t < frames; ++t) {
        const auto [wetL, wetR] = wetOf.template operator()<double>(t);
        const double xL = w.left[t];
        const double xR = w.right[t];
        w.outLeft[t] = guardSample(shape.gain * (shape.dryShare * xL + shape.wetShare * wetL));
        w.outRight[t] = guardSample(shape.gain * (shape.dryShare * xR + shape.wetShare * wetR));
    }
})

}  // namespace

void FxReverb::processInStep(const StereoBlock& b, const Settings& s, const OutputStage& out) {
    constexpr int kCombs = 2 * kCombsPerChannel;
    constexpr int kDiffusers = 2 * kDiffusersPerChannel;
    const size_t preSize = predelayL.size();
    const size_t combSize = combs[0].line.size();
    const size_t diffuserSize = diffusers[0].line.size();
    size_t prePos = predelayPos[0];
    size_t combPos = combs[0].pos;
    size_t diffuserPos = diffusers[0].pos;

    // The longest piece in which no line is read where the piece writes it:
    // at most every delay, and at most every line's length less its delay.
    size_t piece = static_cast<size_t>(kPieceFrames);
    for (int j = 0; j < kCombs; ++j) piece = std::min({piece, s.combDelay[j], combSize - s.combDelay[j]});
    for (int k = 0; k < kDiffusers; ++k) {
        piece = std::min({piece, s.diffuserDelay[k], diffuserSize - s.diffuserDelay[k]});
    }

    double lowpass[kCombs];
    double feedback[kCombs];
    for (int j = 0; j < kCombs; ++j) {
        lowpass[j] = combs[j].lowpass;
        feedback[j] = s.feedback[j];
    }
    const double damping = s.damping;
    const WetShape shape{s.diffusionGain, out.widthPercent, out.wetShare, out.dryShare, out.gain};
    double p[2][kPieceFrames];  // what the predelays give the combs

    for (int done = 0; done < b.frames;) {
        // The longest run from here in which no read or write position wraps.
        size_t run = std::min(static_cast<size_t>(b.frames - done), piece);
        auto upTo = [&](size_t pos, size_t size) { run = std::min(run, size - pos); };
        upTo(prePos, preSize);
        upTo(combPos, combSize);
        upTo(diffuserPos, diffuserSize);
        const double* preIn[2];
        double* preOut[2] = {predelayL.data() + prePos, predelayR.data() + prePos};
        for (int ch = 0; ch < 2; ++ch) {
            const size_t read = behind(prePos, preSize, s.predelay[ch]);
            upTo(read, preSize);
            preIn[ch] = (ch == 0 ? predelayL : predelayR).data() + read;
        }
        WetPiece w{};
        double* combOut[kCombs];
        for (int j = 0; j < kCombs; ++j) {
            const size_t read = behind(combPos, combSize, s.combDelay[j]);
            upTo(read, combSize);
            w.combIn[j] = combs[j].line.data() + read;
            combOut[j] = combs[j].line.data() + combPos;
        }
        for (int k = 0; k < kDiffusers; ++k) {
            const size_t read = behind(diffuserPos, diffuserSize, s.diffuserDelay[k]);
            upTo(read, diffuserSize);
            w.diffuserIn[k] = diffusers[k].line.data() + read;
            w.diffuserOut[k] = diffusers[k].line.data() + diffuserPos;
        }
        const double* combIn[kCombs];
        std::copy(std::begin(w.combIn), std::end(w.combIn), combIn);
        w.left = b.left + done;
        w.right = b.right + done;
        w.outLeft = b.outLeft + done;
        w.outRight = b.outRight + done;

        // Frame by frame what carries: the predelays (read before written,
        // so D samples of delay and none at D = 0) and the combs' damping.
        for (size_t t = 0; t < run; ++t) {
            const double x[2] = {w.left[t], w.right[t]};
            for (int ch = 0; ch < 2; ++ch) {
                p[ch][t] = s.predelay[ch] == 0 ? x[ch] : preIn[ch][t];
                preOut[ch][t] = x[ch];
            }
#pragma GCC unroll 8
            for (int j = 0; j < kCombs; ++j) {
                lowpass[j] += damping * (combIn[j][t] - lowpass[j]);
                combOut[j][t] = p[j / kCombsPerChannel][t] + feedback[j] * lowpass[j];
            }
        }
        wetFrames(w, shape, static_cast<int>(run));

        done += static_cast<int>(run);
        auto moved = [&](size_t pos, size_t size) { return pos + run == size ? 0 : pos + run; };
        prePos = moved(prePos, preSize);
        combPos = moved(combPos, combSize);
        diffuserPos = moved(diffuserPos, diffuserSize);
    }

    predelayPos[0] = predelayPos[1] = prePos;
    for (int j = 0; j < kCombs; ++j) combs[j].lowpass = lowpass[j];
    for (Tap& comb : combs) comb.pos = combPos;
    for (Tap& diffuser : diffusers) diffuser.pos = diffuserPos;
}

void FxReverb::processBlock(const StereoBlock& b, const FxControls& c) {
    const OutputStage out(c);
    // Before the first reset there are no lines: the wet share is silent.
    if (predelayL.empty()) {
        for (int i = 0; i < b.frames; ++i) out.apply(b.left[i], b.right[i], 0.0, 0.0, b.outLeft[i], b.outRight[i]);
        return;
    }
    const Settings s = settingsFor(c);
    if (inStep()) {
        processInStep(b, s, out);
        return;
    }
    for (int i = 0; i < b.frames; ++i) {
        const double xL = b.left[i];
        const double xR = b.right[i];
        const double wetL = processChannel(0, xL, s);
        const double wetR = processChannel(1, xR, s);
        out.apply(xL, xR, wetL, wetR, b.outLeft[i], b.outRight[i]);
    }
}

}  // namespace zantrel
