#pragma once
// A run of stereo frames as the engine hands it to an effect: sanitised
// inputs and outputs of the same length. Effects compute what their controls
// fix once per run and then go frame by frame; their one-frame `process` is
// the same work over a run of one, so both give the same bits.

#include "dsp/stereo_frame.h"

namespace zantrel {

struct StereoBlock {
    const float* left;
    const float* right;
    float* outLeft;
    float* outRight;
    int frames;
};

// One frame through an effect's `processBlock(block, args...)`.
template <typename Effect, typename... Args>
StereoFrame processOneFrame(Effect& effect, float left, float right, const Args&... args) {
    StereoFrame out;
    effect.processBlock(StereoBlock{&left, &right, &out.left, &out.right, 1}, args...);
    return out;
}

}  // namespace zantrel
