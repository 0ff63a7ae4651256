#pragma once
// Equal-tempered pitches by MIDI note number.

#include <cmath>

namespace zantrel::test {

// The frequency of `note` (69 is A4 at `referenceHz`); fractions are parts of
// a semitone.
inline double hzOfNote(double note, double referenceHz = 440.0) {
    return referenceHz * std::exp2((note - 69.0) / 12.0);
}

}  // namespace zantrel::test
