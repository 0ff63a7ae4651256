/*
 * Measures how a processor treated a speech recording, in 20 ms frames, with the output lagging
 * the input by delay. A first pass finds the loudest input frame. The second pass marks a frame
 * voiced when it is within 30 dB of that frame and autocorrelates strongly, and counts voicing
 * onsets. It also takes the worst output and input high-band level over the frames just after each
 * onset. Finally it counts voiced frames whose output falls more than 3 dB below the input, and
 * counts them again among frames whose neighbours lie within 6 dB.
 */
#include "tests/support/speech_figures.h"

#include <algorithm>
#include <cmath>

#include "tests/support/signals.h"

namespace zantrel::test {

namespace {

constexpr double kFrameSeconds = 0.02;
constexpr double kQuietDb = 3.0;
constexpr double kVoicedBelowLoudestDb = 30.0;  // quieter frames are breath and pauses
constexpr double kVoicedCorrelation = 0.6;
constexpr double kLowestVoiceHz = 70.0;
constexpr double kHighestVoiceHz = 500.0;
constexpr double kHighBandHz = 13000.0;
constexpr int kOnsetFrames = 5;  // the first 100 ms of voicing
// A frame whose level differs from a neighbour's by more than this is a
// transition: against the input there it measures timing, not level.
constexpr double kSteadyDb = 6.0;

double energyDb(const std::vector<float>& x, int begin, int end) {
    return 20.0 * std::log10(std::max(rms(x, begin, end), 1e-12));
}

// Highest normalised autocorrelation over the lags of a voice.
bool voiced(const std::vector<float>& x, int begin, int end, double sampleRate) {
    const int minLag = static_cast<int>(sampleRate / kHighestVoiceHz);
    const int maxLag = static_cast<int>(sampleRate / kLowestVoiceHz);
    const int from = begin - maxLag;  // the frame against up to a long period before it
    // At 48 kHz maxLag is 685, so the first frame, starting at 0, is never voiced.
    if (from < 0) return false;
    double best = 0.0;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (int i = begin; i < end; ++i) {
            const double a = x[static_cast<size_t>(i)];
            const double b = x[static_cast<size_t>(i - lag)];
            xy += a * b;
            xx += a * a;
            yy += b * b;
        }
        best = std::max(best, xy / std::sqrt(std::max(xx * yy, 1e-30)));
    }
    return best >= kVoicedCorrelation;
}

}  // namespace

SpeechFigures speechFigures(const std::vector<float>& input, const std::vector<float>& output, double sampleRate,
                            int delay) {
    SpeechFigures f;
    const int frame = static_cast<int>(kFrameSeconds * sampleRate);
    // One frame is held back so the steadiness test can read the frame after the last one counted.
    const int frames =
        static_cast<int>(std::min(input.size(), output.size() - static_cast<size_t>(delay))) / frame - 1;
    double loudest = -400.0;
    for (int k = 0; k < frames; ++k) loudest = std::max(loudest, energyDb(input, k * frame, (k + 1) * frame));
    bool wasVoiced = false;
    // Starting at the limit keeps the high-band readings off until the first onset.
    int sinceOnset = kOnsetFrames;
    for (int k = 0; k < frames; ++k) {
        const int begin = k * frame;
        const double in = energyDb(input, begin, begin + frame);
        const bool isVoiced = in > loudest - kVoicedBelowLoudestDb && voiced(input, begin, begin + frame, sampleRate);
        if (isVoiced && !wasVoiced) {
            ++f.onsets;
            sinceOnset = 0;
        }
        wasVoiced = isVoiced;
        // Reads up to five loud frames after each onset, voiced or not. Both bands are taken
        // relative to the loudest input frame, so output and input compare directly.
        if (sinceOnset < kOnsetFrames && in > loudest - kVoicedBelowLoudestDb) {
            ++sinceOnset;
            f.highBandDb =
                std::max(f.highBandDb, levelAboveDb(output, begin + delay, begin + delay + frame, sampleRate, kHighBandHz) - loudest);
            f.inputHighBandDb = std::max(f.inputHighBandDb, levelAboveDb(input, begin, begin + frame, sampleRate, kHighBandHz) - loudest);
        }
        if (!isVoiced) continue;
        ++f.voicedFrames;
        // quiet means the output is more than 3 dB below the input in the same frame.
        const bool quiet = energyDb(output, begin + delay, begin + delay + frame) < in - kQuietDb;
        f.quietFrames += quiet;
        // k > 0 guards the read of the previous frame.
        const bool steady = k > 0 && std::fabs(energyDb(input, begin - frame, begin) - in) <= kSteadyDb &&
                            std::fabs(energyDb(input, begin + frame, begin + 2 * frame) - in) <= kSteadyDb;
        if (!steady) continue;
        ++f.steadyFrames;
        f.steadyQuietFrames += quiet;
    }
    // With no voiced frames this gives 0 % rather than dividing by zero.
    f.quietPercent = f.voicedFrames > 0 ? 100.0 * f.quietFrames / f.voicedFrames : 0.0;
    f.steadyQuietPercent = f.steadyFrames > 0 ? 100.0 * f.steadyQuietFrames / f.steadyFrames : 0.0;
    return f;
}

}  // namespace zantrel::test
