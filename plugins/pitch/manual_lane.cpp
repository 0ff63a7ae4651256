#include "plugins/pitch/manual_lane.h"

#include <algorithm>
#include <cmath>

#include "dsp/sample_guard.h"

namespace zantrel {

namespace {

constexpr double kAutoUpTo = 0.001;
constexpr int kLowestManualNote = 36;
constexpr int kHighestManualNote = 96;

// The remainder of a truncating division brought into 0..length-1, also for
// negative positions.
int64_t reduce(int64_t position, int64_t length) { return (position % length + length) % length; }

}  // namespace

int64_t ManualLane::loopLength(double sampleRate) {
    const double samples = kLoopSeconds * sampleRate;
    // Also false for NaN; the comparison comes before any conversion.
    if (!(samples >= 1.0) || !std::isfinite(samples)) return 1;
    const double rounded = std::round(samples);
    return rounded >= static_cast<double>(kLongestLoop) ? kLongestLoop : static_cast<int64_t>(rounded);
}

ManualLane::ManualLane(double sampleRate, int64_t start)
    : length(loopLength(sampleRate)), offset(reduce(start, length)) {}

int ManualLane::slotAt(int32_t index) const {
    const int64_t q = (offset + index) % length;
    return static_cast<int>(std::min<int64_t>(q * kSlots / length, kSlots - 1));
}

int64_t ManualLane::samplesInSlot(int32_t index) const {
    const int64_t q = (offset + index) % length;
    const int64_t slot = q * kSlots / length;
    // The first position of the next slot: the smallest p with p * 32 / length
    // reaching slot + 1 (the loop's end after the last slot).
    const int64_t next = ((slot + 1) * length + kSlots - 1) / kSlots;
    return next - q;
}

int manualSlotNote(double value) {
    if (!(value > kAutoUpTo)) return -1;
    const long note = roundHalfAway(61.0 * std::min(value, 1.0) + 35.0);
    return static_cast<int>(std::clamp<long>(note, kLowestManualNote, kHighestManualNote));
}

double manualSlotValue(int note) { return static_cast<double>(note - 35) / 61.0; }

}  // namespace zantrel
