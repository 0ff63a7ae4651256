/*
 * A stereo reverberator. Each channel's input goes through a predelay line, then four parallel
 * damped feedback combs whose outputs are summed at a quarter each, then all-pass diffusers in
 * series. OutputStage blends that wet signal with the dry input, applies mid/side width and
 * applies the output gain. settingsFor turns the controls into delays and gains once per block.
 * processBlock then runs either processInStep, which carries both channels as DoublePair lanes
 * while every line shares its size and position with its partner, or processChannel one frame and
 * channel at a time. reset must size the lines first; until then only the dry share is heard.
 */
#include "dsp/reverb.h"

#include <algorithm>
#include <cmath>

#include "dsp/double_pair.h"
#include "dsp/math_constants.h"
#include "dsp/sample_guard.h"
#include "dsp/sample_rate.h"

namespace zantrel {

namespace {

constexpr double kPredelayLineSeconds = 0.13;
constexpr double kCombLineSeconds = 0.12;
constexpr double kDiffuserLineSeconds = 0.025;
constexpr double kDiffuserSeconds[FxReverb::kDiffusersPerChannel] = {0.006, 0.013};
constexpr double kMinDecaySeconds = 0.25;
// Caps comb feedback below 1, so a long decay setting cannot make a comb's loop ring on without
// end.
constexpr double kMaxFeedback = 0.96;

// Each control's index in FxControls, as read by c[...].
enum Row { predelayMs, roomSize, decaySeconds, dampingHz, diffusion, width, mix, outputDb };

// Sizes the line for the rate and clears it; assign keeps the storage when
// its capacity suffices.
void sizeLine(std::vector<double>& line, double seconds, double rate) {
    // The line gets one slot more than seconds * rate, so a delay of the line's full length, size
    // - 1 samples, still fits.
    line.assign(static_cast<size_t>(seconds * rate) + 1, 0.0);
}

// Delay in whole samples, limited to 1..maxDelay; the limit is applied before
// the conversion so no control value can leave the line or overflow the cast.
size_t boundedDelay(double samples, size_t maxDelay) {
    // Written as a negated test so that NaN also falls back to 1 instead of reaching the cast.
    if (!(samples >= 1.0)) return 1;
    if (samples >= static_cast<double>(maxDelay)) return maxDelay;
    return static_cast<size_t>(samples);
}

// Read position `delay` samples behind the write position, wrapped once:
// 1 <= delay < size and writePos < size keep the sum below twice the size.
size_t behind(size_t writePos, size_t size, size_t delay) {
    // Example: writePos 2, size 10, delay 5 gives 7, which is below size, so the read is slot 7,
    // five slots behind, wrapped past the start.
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

    // Example: mix 30 gives a wet share of 0.3 and a dry share of 0.7. outputDb -6 gives a gain of
    // about 0.501.
    explicit OutputStage(const FxControls& c)
        : widthPercent(c[width]),
          wetShare(c[mix] / 100.0),
          dryShare(1.0 - wetShare),
          gain(std::pow(10.0, c[outputDb] / 20.0)) {}

    // Width 100 passes the wet stereo image unchanged, 0 collapses it to mid only, and 200 doubles
    // the side. For example, wetL 1 and wetR 0 at width 0 give 0.5 on each side.
    void apply(double xL, double xR, double wetL, double wetR, float& outL, float& outR) const {
        const double mid = (wetL + wetR) * 0.5;
        const double side = (wetL - wetR) * 0.5;
        const double sideWidth = widthPercent * side / 100.0;
        outL = guardSample(gain * (dryShare * xL + wetShare * (mid + sideWidth)));
        outR = guardSample(gain * (dryShare * xR + wetShare * (mid - sideWidth)));
    }
};

FxReverb::Settings FxReverb::settingsFor(const FxControls& c) const {
    // Comb lengths in seconds before room scaling: the first four feed the left channel, the last
    // four the right, each a different length.
    static constexpr double lengths[2 * kCombsPerChannel] = {0.0297, 0.0371, 0.0411, 0.0533,
                                                             0.0307, 0.0329, 0.0443, 0.0569};
    Settings s{};
    // Example: 10 ms at 48000 Hz gives 480 samples. Anything under half a sample rounds to 0,
    // which sends the input straight to the combs. Anything past the line is held at size - 1.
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
    // The room scale runs from 0.65 at roomSize 0 to 1.05 at 50.
    const double scale = 0.65 + 0.008 * c[roomSize];
    // The one-pole lowpass coefficient for the combs' feedback: a lower dampingHz gives a smaller
    // coefficient, so the feedback state follows the read more slowly and highs fade sooner.
    s.damping = 1.0 - std::exp(-kTwoPi * c[dampingHz] / sampleRate);
    // The floor keeps the decay above zero, so the feedback exponent below never divides by zero
    // or a negative time.
    const double decay = std::fmax(c[decaySeconds], kMinDecaySeconds);
    for (int j = 0; j < 2 * kCombsPerChannel; ++j) {
        const double lengthSeconds = lengths[j] * scale;
        s.combDelay[j] = boundedDelay(std::trunc(sampleRate * lengthSeconds), combs[j].line.size() - 1);
        // Each pass through a comb of length L loses 60 * L / T dB, so the comb falls 60 dB in T
        // seconds. Example: L = 0.0312 s and T = 2 s give 10^-0.0468, about 0.898.
        s.feedback[j] = std::fmin(std::pow(10.0, -3.0 * lengthSeconds / decay), kMaxFeedback);
    }
    // Diffusion 0..100 maps to an all-pass gain of 0.15..0.70.
    s.diffusionGain = 0.15 + 0.0055 * c[diffusion];
    for (int d = 0; d < 2 * kDiffusersPerChannel; ++d) {
        // The modulo gives the left and right diffusers the same delay times.
        s.diffuserDelay[d] = boundedDelay(std::trunc(sampleRate * kDiffuserSeconds[d % kDiffusersPerChannel]),
                                          diffusers[d].line.size() - 1);
    }
    return s;
}


// Resizing clears every line and zeroes every position and lowpass state, so after reset all lines
// match in size and position, which is the condition inStep checks.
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
    // A zero predelay must bypass the line: behind() with delay 0 would read the slot about to be
    // overwritten, which holds a sample a full line length old.
    const double p = s.predelay[channel] == 0 ? x : pre[behind(prePos, preSize, s.predelay[channel])];
    pre[prePos] = x;
    prePos = advanced(prePos, preSize);

    // Combs: the sum takes the undamped read, the feedback the damped state.
    double sum = 0.0;
    for (int j = channel * kCombsPerChannel; j < (channel + 1) * kCombsPerChannel; ++j) {
        Tap& comb = combs[j];
        double* line = comb.line.data();
        const size_t size = comb.line.size();
        // The read comes before the write at comb.pos, giving exactly combDelay samples of delay.
        const double y = line[behind(comb.pos, size, s.combDelay[j])];
        comb.lowpass += s.damping * (y - comb.lowpass);
        line[comb.pos] = p + s.feedback[j] * comb.lowpass;
        comb.pos = advanced(comb.pos, size);
        // The quarter weight keeps the sum of the four combs at about the level of one.
        sum += 0.25 * y;
    }

    // Diffusers: Schroeder all-passes, 6 ms then 13 ms.
    double u = sum;
    for (int k = channel * kDiffusersPerChannel; k < (channel + 1) * kDiffusersPerChannel; ++k) {
        Tap& diffuser = diffusers[k];
        double* line = diffuser.line.data();
        const size_t size = diffuser.line.size();
        // Schroeder all-pass: the output is the delayed value minus g times the input, and the
        // line stores the input plus g times that output.
        const double v = line[behind(diffuser.pos, size, s.diffuserDelay[k])];
        const double out = v - s.diffusionGain * u;
        line[diffuser.pos] = u + s.diffusionGain * out;
        diffuser.pos = advanced(diffuser.pos, size);
        u = out;
    }
    return u;
}

// True when each line's size and position match its partner's, so one index per kind of line
// serves every lane.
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

void FxReverb::processInStep(const StereoBlock& b, const Settings& s, const OutputStage& out) {
    constexpr int kPairs = kCombsPerChannel;  // comb j beside comb j + 4, diffuser k beside k + 2
    const size_t preSize = predelayL.size();
    const size_t combSize = combs[0].line.size();
    const size_t diffuserSize = diffusers[0].line.size();
    size_t prePos = predelayPos[0];
    size_t combPos = combs[0].pos;
    size_t diffuserPos = diffusers[0].pos;

    DoublePair lowpass[kPairs];
    DoublePair feedback[kPairs];
    for (int j = 0; j < kPairs; ++j) {
        lowpass[j] = DoublePair{combs[j].lowpass, combs[j + kPairs].lowpass};
        feedback[j] = DoublePair{s.feedback[j], s.feedback[j + kPairs]};
    }
    const DoublePair damping = pairOf(s.damping);
    const DoublePair diffusion = pairOf(s.diffusionGain);
    const DoublePair quarter = pairOf(0.25);

    // The block is split into chunks in which no read or write index wraps, so each pointer can
    // simply be offset by t.
    for (int done = 0; done < b.frames;) {
        // The longest run from here in which no read or write position wraps.
        size_t run = static_cast<size_t>(b.frames - done);
        // Limits the chunk to the slots left before the end of the line, counting from pos.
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
        const double* combIn[2 * kPairs];
        double* combOut[2 * kPairs];
        for (int j = 0; j < 2 * kPairs; ++j) {
            const size_t read = behind(combPos, combSize, s.combDelay[j]);
            upTo(read, combSize);
            combIn[j] = combs[j].line.data() + read;
            combOut[j] = combs[j].line.data() + combPos;
        }
        const double* diffuserIn[2 * kDiffusersPerChannel];
        double* diffuserOut[2 * kDiffusersPerChannel];
        for (int k = 0; k < 2 * kDiffusersPerChannel; ++k) {
            const size_t read = behind(diffuserPos, diffuserSize, s.diffuserDelay[k]);
            upTo(read, diffuserSize);
            diffuserIn[k] = diffusers[k].line.data() + read;
            diffuserOut[k] = diffusers[k].line.data() + diffuserPos;
        }

        for (size_t t = 0; t < run; ++t) {
            const double xL = b.left[done + t];
            const double xR = b.right[done + t];
            // As in processChannel, a zero predelay feeds the input itself to the combs.
            const DoublePair p{s.predelay[0] == 0 ? xL : preIn[0][t], s.predelay[1] == 0 ? xR : preIn[1][t]};
            preOut[0][t] = xL;
            preOut[1][t] = xR;

            DoublePair sum = pairOf(0.0);
            for (int j = 0; j < kPairs; ++j) {
                const DoublePair y{combIn[j][t], combIn[j + kPairs][t]};
                lowpass[j] += damping * (y - lowpass[j]);
                const DoublePair written = p + feedback[j] * lowpass[j];
                combOut[j][t] = written[0];
                combOut[j + kPairs][t] = written[1];
                sum += quarter * y;
            }
            DoublePair u = sum;
            for (int k = 0; k < kDiffusersPerChannel; ++k) {
                const DoublePair v{diffuserIn[k][t], diffuserIn[k + kDiffusersPerChannel][t]};
                const DoublePair o = v - diffusion * u;
                const DoublePair written = u + diffusion * o;
                diffuserOut[k][t] = written[0];
                diffuserOut[k + kDiffusersPerChannel][t] = written[1];
                u = o;
            }
            out.apply(xL, xR, u[0], u[1], b.outLeft[done + t], b.outRight[done + t]);
        }

        done += static_cast<int>(run);
        // Because run never exceeds size - pos, pos + run reaches size only at the end of the
        // line, and then the position wraps to 0.
        auto moved = [&](size_t pos, size_t size) { return pos + run == size ? 0 : pos + run; };
        prePos = moved(prePos, preSize);
        combPos = moved(combPos, combSize);
        diffuserPos = moved(diffuserPos, diffuserSize);
    }

    // Stores the shared positions and lowpass states back on every line, so the next block finds
    // the lines still in step.
    predelayPos[0] = predelayPos[1] = prePos;
    for (int j = 0; j < kPairs; ++j) {
        combs[j].lowpass = lowpass[j][0];
        combs[j + kPairs].lowpass = lowpass[j][1];
    }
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
    // After a reset the lines are in step. processChannel handles any other case one frame and
    // channel at a time.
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
