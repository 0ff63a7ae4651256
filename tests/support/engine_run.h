#pragma once
// Runs an effect engine over whole signals as the effect processor does:
// controls set before each block, the equaliser configured once per block.
// Header-only so test folders and benchmarks need no extra link order.

#include <algorithm>
#include <vector>

#include "dsp/fx_engine.h"
#include "dsp/fx_kind.h"
#include "dsp/stereo_frame.h"

namespace zantrel::test {

// The kind's table defaults, unused rows 0.
inline FxControls defaultControls(FxKind kind) {
    const FxSpec& spec = fxSpec(kind);
    FxControls c{};
    for (int i = 0; i < spec.count; ++i) c[static_cast<size_t>(i)] = spec.controls[static_cast<size_t>(i)].defaultValue;
    return c;
}

struct StereoSignal {
    std::vector<float> left;
    std::vector<float> right;
};

// One `process` per frame of a single effect object (equal-length inputs).
template <typename Effect>
StereoSignal runEffect(Effect& effect, const std::vector<float>& inL, const std::vector<float>& inR,
                       const FxControls& controls) {
    StereoSignal out;
    out.left.reserve(inL.size());
    out.right.reserve(inL.size());
    for (size_t n = 0; n < inL.size(); ++n) {
        const StereoFrame f = effect.process(inL[n], inR[n], controls);
        out.left.push_back(f.left);
        out.right.push_back(f.right);
    }
    return out;
}

inline void runEngineBlock(FxEngine& engine, const float* left, const float* right, float* outLeft,
                           float* outRight, int frames) {
    if (engine.kind == FxKind::equalizer) engine.equalizer.configure(engine.controls);
    engine.processBlock(left, right, outLeft, outRight, frames, false);
}

inline StereoSignal runEngineStereo(FxEngine& engine, const std::vector<float>& left, const std::vector<float>& right,
                                    int blockFrames = 256) {
    const int frames = static_cast<int>(std::min(left.size(), right.size()));
    StereoSignal out{std::vector<float>(static_cast<size_t>(frames)), std::vector<float>(static_cast<size_t>(frames))};
    for (int start = 0; start < frames; start += blockFrames) {
        const int n = std::min(blockFrames, frames - start);
        runEngineBlock(engine, left.data() + start, right.data() + start, out.left.data() + start,
                       out.right.data() + start, n);
    }
    return out;
}

}  // namespace zantrel::test
