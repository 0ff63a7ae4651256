#pragma once
// Drives one effect object of the core over whole test signals.

#include <vector>

#include "dsp/fx_kind.h"
#include "dsp/stereo_frame.h"

namespace zantrel::test {

// The kind's default plain controls; unused rows 0.
inline FxControls defaultControls(FxKind kind) {
    FxControls c{};
    const FxSpec& spec = fxSpec(kind);
    for (int i = 0; i < spec.count; ++i) c[i] = spec.controls[i].defaultValue;
    return c;
}

struct StereoSignal {
    std::vector<float> left, right;
};

// One `process` per frame of the two inputs (equal lengths), outputs collected.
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

}  // namespace zantrel::test
