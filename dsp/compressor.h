#pragma once
// Stereo-linked feed-forward compressor: a one-pole high-passed side chain
// (the louder channel drives both), soft knee, makeup gain and parallel mix.

#include "dsp/fx_kind.h"
#include "dsp/stereo_frame.h"

namespace zantrel {

struct FxCompressor {
    double sampleRate = 44100.0;
    double gainReduction = 0.0;  // dB cut of the last frame, shared by both channels; the meter reads it
    double lowL = 0.0;           // low-passed side chain, subtracted to high-pass it
    double lowR = 0.0;
    double envL = 0.0;  // the linked envelope; both always hold the same value
    double envR = 0.0;

    void reset(double rate);
    // Rows: 0 Threshold dBFS, 1 Ratio, 2 Knee dB, 3 Attack ms, 4 Release ms,
    // 5 Makeup dB, 6 SC filter Hz, 7 Mix %, 8 Output dB.
    StereoFrame process(float left, float right, const FxControls& c);
};

}  // namespace zantrel
