#pragma once
// Notices, within a few milliseconds, that a voice has left the period it had
// at the last analysis: the input against itself one period earlier stops
// matching, or (a jump up an octave, which still repeats after the old
// period) starts matching half a period earlier, where it did not before.
// Analyses come every 20 ms and need much of their window on the new note;
// a shifter's taps read the input up to 20 ms ahead of its dry timing.

#include <algorithm>
#include <cmath>

namespace zantrel {

struct NoteChangeWatch {
    double period = 0.0;  // input samples; 0 while nothing is watched
    double leak = 0.0;    // of the sums, per sample fed
    double error = 0.0;      // leaky sum of (x[n] - x[n - period])^2
    double halfError = 0.0;  // of (x[n] - x[n - period / 2])^2
    double energy = 0.0;     // of x[n]^2
    double energyBefore = 0.0;  // of x[n - period]^2
    int warmUp = 0;          // samples fed before the sums are judged
    int warmUpLength = 1;
    bool halfWasApart = false;  // half a period earlier once read unlike
    double quietSum = 0.0;      // the sums of a voice at kQuietest

    // Sums over about `seconds` of samples fed at `feedRate`.
    void reset(double feedRate, double seconds) {
        leak = std::exp(-1.0 / (seconds * feedRate));
        warmUpLength = std::max(1, static_cast<int>(seconds * feedRate));
        quietSum = kQuietest / (1.0 - leak);
        stop();
    }
    void stop() { period = 0.0; }
    // Watches `periodSamples` from here on; the sums carry on where `carryOn`
    // (a period was watched until now; it moves little between analyses).
    void watch(double periodSamples, bool carryOn) {
        if (!carryOn) {
            error = halfError = energy = energyBefore = 0.0;
            warmUp = warmUpLength;
            halfWasApart = false;
        }
        period = periodSamples;
    }
    // Feeds the newest sample `x` with the input one period and half a
    // period before it; true (and the watch stops) when the note changed.
    bool changed(double x, double before, double halfBefore) {
        const double dOne = x - before;
        const double dHalf = x - halfBefore;
        error = leak * error + dOne * dOne;
        halfError = leak * halfError + dHalf * dHalf;
        energy = leak * energy + x * x;
        energyBefore = leak * energyBefore + before * before;
        if (warmUp > 0) {
            --warmUp;
            return false;
        }
        // A voice starting, stopping or swelling is no new note, nor is the
        // faint edge of a silence: the onset and the next analysis see to it.
        const double both = energy + energyBefore;
        if (!(both > quietSum) || energy < kSteady * energyBefore || energyBefore < kSteady * energy) return false;
        if (halfError > kHalfApart * both) halfWasApart = true;
        const bool moved = error > kApart * both || (halfWasApart && halfError < kHalfAlike * both);
        if (moved) stop();
        return moved;
    }

    // Error over energy: 0 alike, 1 unrelated, 2 opposed.
    static constexpr double kApart = 0.5;
    static constexpr double kHalfApart = 0.5;
    static constexpr double kHalfAlike = 0.15;
    static constexpr double kQuietest = 1e-7;  // mean square (-70 dB)
    static constexpr double kSteady = 0.7;  // energy ratio of now to a period before, either way
};

}  // namespace zantrel
