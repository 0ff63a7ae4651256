#pragma once
// The manual pitch lane: 32 note slots over an 8-second loop of project time,
// slot k playing the note of parameter 30 + k. Positions are signed sample
// counts; the loop repeats in both directions, so position -1 is the last
// sample of slot 31.

#include <cstdint>

namespace zantrel {

struct ManualLane {
    static constexpr int kSlots = 32;
    static constexpr double kLoopSeconds = 8.0;
    // Keeps q * 32 and a reduced position plus a block's sample index far
    // inside 64 bits; no real rate comes near it (it is 2^40 / 8 Hz).
    static constexpr int64_t kLongestLoop = int64_t{1} << 40;

    // The lane of a block whose first sample sits at project position `start`,
    // for the host's rate as stored (unclamped).
    ManualLane(double sampleRate, int64_t start);

    // round(8 * rate), at least 1 and at most kLongestLoop; 1 for a rate that
    // is not finite.
    static int64_t loopLength(double sampleRate);

    // Slot of the block's sample `index` (position start + index, index >= 0).
    int slotAt(int32_t index) const;
    // How many samples from `index` on (itself included) lie in its slot.
    int64_t samplesInSlot(int32_t index) const;

    int64_t length;  // the loop in samples
    int64_t offset;  // the block's start position within the loop: 0..length-1
};

// The note a slot value asks for: -1 (Auto) up to 0.001, else
// round(61 v + 35) within 36..96, MIDI 60 being C4.
int manualSlotNote(double value);
// The slot value that plays `note` (36..96) exactly: (note - 35) / 61.
double manualSlotValue(int note);

}  // namespace zantrel
