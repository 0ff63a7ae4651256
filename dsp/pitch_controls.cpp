#include "dsp/pitch_controls.h"

#include <cmath>

namespace zantrel {

int nearestAllowedNote(double fractionalNote, const PitchControls& controls) {
    int best = -1;
    double bestDistance = 0.0;
    for (int n = kLowestNote; n <= kHighestNote; ++n) {
        if (!noteAllowed(n, controls)) continue;
        const double distance = std::fabs(n - fractionalNote);
        // Only a strictly nearer note replaces the lower one.
        if (best < 0 || distance < bestDistance) {
            best = n;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace zantrel
