/*
 * Latches shifting off while a voice is too low; only an onset or a half-semitone rise turns it
 * back on.
 */
#include "dsp/low_limit_gate.h"

namespace zantrel {

bool LowLimitGate::decide(bool fits, double hz, bool onset) {
    if (!fits) {
        shifting = false;
        // Each unfit analysis moves the reference, so the rise counts from the latest low pitch.
        lastUnfitHz = hz;
    } else if (!shifting && (onset || hz >= lastUnfitHz * kReturnRatio)) {
        shifting = true;
    }
    return shifting;
}

}  // namespace zantrel
