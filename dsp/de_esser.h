#pragma once
// Split-band de-esser: a one-pole split at "Frequency" and, per channel, a
// compressor acting on the high band alone, its cut limited to "Max cut".

#include "dsp/fx_kind.h"
#include "dsp/stereo_frame.h"

namespace zantrel {

struct FxDeEsser {
    double sampleRate = 44100.0;
    double gainReduction = 0.0;  // dB cut of the last frame, the larger channel's; the meter reads it
    double lowL = 0.0;           // low band of the split, per channel
    double lowR = 0.0;
    double envL = 0.0;  // high-band envelopes
    double envR = 0.0;

    void reset(double rate);
    // Rows: 0 Frequency Hz, 1 Threshold dBFS, 2 Ratio, 3 Max cut dB, 4 Attack ms,
    // 5 Release ms, 6 Listen, 7 Mix %, 8 Output dB.
    StereoFrame process(float left, float right, const FxControls& c);
};

}  // namespace zantrel
