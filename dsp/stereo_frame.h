#pragma once

namespace zantrel {

// One processed stereo sample frame, as every effect returns it.
struct StereoFrame {
    float left = 0.0f;
    float right = 0.0f;
};

}  // namespace zantrel
