#pragma once
// What a pitch corrector did to speech, frame by frame against its input:
// how many voiced 20 ms frames came out quieter than they went in, and how
// much energy above 13 kHz the output has at the onsets of voicing beyond the
// input's own (clicks show there; a voice shifted by cents adds none).

#include <vector>

namespace zantrel::test {

struct SpeechFigures {
    int voicedFrames = 0;
    int quietFrames = 0;        // voiced frames more than 3 dB below the input
    double quietPercent = 0.0;
    // The same over the steady voiced frames: those within 6 dB of both
    // neighbours. Elsewhere the level changes so fast that the comparison
    // measures timing: the shifter's taps read up to +-768 samples around the
    // dry delay.
    int steadyFrames = 0;
    int steadyQuietFrames = 0;
    double steadyQuietPercent = 0.0;
    int onsets = 0;
    // The most energy above 13 kHz in any of the first five frames after an
    // onset of voicing (of those loud enough to be voiced), in dB under the
    // loudest frame of the input: the output's and the input's.
    double highBandDb = -400.0;
    double inputHighBandDb = -400.0;
};

// `output` lags `input` by `delay` frames.
SpeechFigures speechFigures(const std::vector<float>& input, const std::vector<float>& output, double sampleRate,
                            int delay);

}  // namespace zantrel::test
