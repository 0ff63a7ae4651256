#pragma once
// Running a dynamics effect of the core (de-esser, compressor) over whole test
// signals, with its gain-reduction read-out recorded frame by frame.

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/fx_engine.h"
#include "tests/support/signals.h"

namespace zantrel::test {

struct StereoSignal {
    std::vector<float> left;
    std::vector<float> right;
};

// The kind's default plain controls, as a fresh plug-in starts with them.
inline FxControls defaultControls(FxKind kind) {
    const FxSpec& spec = fxSpec(kind);
    FxControls c{};
    for (size_t i = 0; i < static_cast<size_t>(spec.count); ++i) c[i] = spec.controls[i].defaultValue;
    return c;
}

// Feeds left and right frame by frame (an empty right mirrors left); when
// gainReduction is given, the effect's read-out after each frame is appended.
template <class Dynamics>
StereoSignal runDynamics(Dynamics& fx, const std::vector<float>& left, const std::vector<float>& right,
                         const FxControls& c, std::vector<double>* gainReduction = nullptr) {
    const std::vector<float>& r = right.empty() ? left : right;
    StereoSignal out;
    out.left.resize(left.size());
    out.right.resize(left.size());
    for (size_t n = 0; n < left.size(); ++n) {
        const StereoFrame f = fx.process(left[n], r[n], c);
        out.left[n] = f.left;
        out.right[n] = f.right;
        if (gainReduction) gainReduction->push_back(fx.gainReduction);
    }
    return out;
}

// Sample-wise a + b.
inline std::vector<float> mixed(const std::vector<float>& a, const std::vector<float>& b) {
    std::vector<float> out(a.size());
    for (size_t n = 0; n < a.size(); ++n) out[n] = a[n] + b[n];
    return out;
}

// Runs an engine of a dynamics kind with the given controls over loud noise
// laced with NaN, infinities and huge values, and counts the frames whose
// output is not finite or beyond +-8 or whose read-out is not a finite,
// non-negative number of dB.
inline int guardViolations(FxKind kind, const FxControls& c) {
    FxEngine engine(kind);
    engine.controls = c;
    engine.reset(48000);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> in = noise(4800, 7u, 4.0);
    for (size_t n = 0; n < in.size(); n += 97) in[n] = n % 3 == 0 ? nan : (n % 3 == 1 ? inf : -1e30f);
    int violations = 0;
    for (float x : in) {
        const StereoFrame f = engine.process(x, -x, false);
        const double gr = kind == FxKind::compressor ? engine.compressor.gainReduction : engine.deEsser.gainReduction;
        if (!std::isfinite(f.left) || std::fabs(f.left) > 8.0f) ++violations;
        if (!std::isfinite(f.right) || std::fabs(f.right) > 8.0f) ++violations;
        if (!std::isfinite(gr) || gr < 0.0) ++violations;
    }
    return violations;
}

}  // namespace zantrel::test
