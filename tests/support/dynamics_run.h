#pragma once
// Running a dynamics effect of the core (de-esser, compressor) over whole test
// signals, with its gain-reduction read-out recorded frame by frame.

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/fx_engine.h"
#include "tests/support/engine_run.h"
#include "tests/support/signals.h"

namespace zantrel::test {

// The kind's defaults with some rows changed; Row is the test's enum of rows.
template <class Row>
FxControls controlsWith(FxKind kind, std::initializer_list<std::pair<Row, double>> changes) {
    FxControls c = defaultControls(kind);
    for (const auto& [row, value] : changes) c[static_cast<size_t>(row)] = value;
    return c;
}

template <class Dynamics>
Dynamics freshAt(double rate) {
    Dynamics fx;
    fx.reset(rate);
    return fx;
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

// The read-out of a dynamics engine, whichever kind it runs.
inline double gainReductionOf(const FxEngine& engine) {
    return engine.kind == FxKind::compressor ? engine.compressor.gainReduction : engine.deEsser.gainReduction;
}

// First frame at which the output is not input x 10^(Output/20) within float
// rounding, or -1 when there is none.
inline int firstFrameNotOutputGainTimesInput(const StereoSignal& out, const std::vector<float>& left,
                                             const std::vector<float>& right, double outputDb) {
    const double gain = std::pow(10.0, outputDb / 20.0);
    for (size_t n = 0; n < left.size(); ++n) {
        const double expectedL = gain * left[n];
        const double expectedR = gain * right[n];
        if (std::fabs(out.left[n] - expectedL) > 1e-6 * std::fabs(expectedL) + 1e-30 ||
            std::fabs(out.right[n] - expectedR) > 1e-6 * std::fabs(expectedR) + 1e-30) {
            return static_cast<int>(n);
        }
    }
    return -1;
}

struct ResetCheck {
    double reductionBeforeReset;
    double reductionAfterReset;
    bool secondRunIdentical;
};

// Runs an engine of the kind with its defaults over noise, resets it at the
// same rate and runs it again.
inline ResetCheck checkEngineReset(FxKind kind) {
    FxEngine engine(kind);
    engine.controls = defaultControls(kind);
    const auto in = noise(4000, 5u, 0.8);
    auto run = [&] {
        std::vector<float> out;
        for (float x : in) {
            const StereoFrame f = engine.process(x, 0.5f * x, false);
            out.push_back(f.left);
            out.push_back(f.right);
        }
        return out;
    };
    engine.reset(44100);
    const auto first = run();
    ResetCheck check{gainReductionOf(engine), 0.0, false};
    engine.reset(44100);
    check.reductionAfterReset = gainReductionOf(engine);
    check.secondRunIdentical = run() == first;
    return check;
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
        const double gr = gainReductionOf(engine);
        if (!std::isfinite(f.left) || std::fabs(f.left) > 8.0f) ++violations;
        if (!std::isfinite(f.right) || std::fabs(f.right) > 8.0f) ++violations;
        if (!std::isfinite(gr) || gr < 0.0) ++violations;
    }
    return violations;
}

}  // namespace zantrel::test
