/*
 * Helpers for meter tests: run one stereo block and collect the output parameter changes, check
 * that each meter is sent at most once at offset 0, and model the expected falling meter values.
 * expectFallingMeters keeps the last sent value per meter across blocks in the caller's vector.
 */
#include "tests/support/meter_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zantrel::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

double peakMeterOf(double peak) {
    // Maps -60..0 dB onto 0..1: a peak of 0.1 is -20 dB, giving 40/60, about 0.667; the 1e-9 floor
    // keeps log10 away from zero.
    return std::clamp((20.0 * std::log10(std::max(peak, 1e-9)) + 60.0) / 60.0, 0.0, 1.0);
}

std::vector<host::ParamPoint> processStereoBlock(host::PluginInstance& plugin, const float* left, const float* right,
                                                 std::vector<float>& outL, std::vector<float>& outR,
                                                 const std::vector<host::ParamPoint>& changes) {
    const float* in[2] = {left, right};
    float* out[2] = {outL.data(), outR.data()};
    EXPECT_EQ(outL.size(), outR.size());
    // The frame count is taken from outL, so left and right must hold at least that many samples.
    EXPECT_EQ(plugin.processBlock(in, out, static_cast<int32>(outL.size()), changes), kResultOk);
    return plugin.outputChanges();
}

std::map<ParamID, double> sentMeters(const std::vector<host::ParamPoint>& changes, ParamID firstId, ParamID lastId) {
    std::map<ParamID, double> sent;
    for (const host::ParamPoint& p : changes) {
        EXPECT_EQ(p.offset, 0);
        EXPECT_TRUE(p.id >= firstId && p.id <= lastId) << p.id;
        // A second change for the same meter in one block is a failure.
        EXPECT_EQ(sent.count(p.id), 0u) << p.id;
        sent[p.id] = p.value;
    }
    return sent;
}

int expectFallingMeters(const std::vector<double>& values, std::vector<double>& last, ParamID firstId,
                        const std::map<ParamID, double>& sent) {
    int sends = 0;
    for (size_t m = 0; m < values.size(); ++m) {
        const auto id = static_cast<ParamID>(firstId + m);
        // A meter falls by at most a factor of 0.82 per block: last 0.5 with a new reading of 0.1
        // gives max(0.1, 0.41) = 0.41.
        const double v = std::max(values[m], 0.82 * last[m]);
        // Only a change of at least 0.002 is sent, and only a sent value becomes the new last.
        if (std::fabs(v - last[m]) >= 0.002) {
            EXPECT_EQ(sent.count(id), 1u) << "meter " << id;
            if (sent.count(id) == 1) {
                EXPECT_EQ(sent.at(id), v) << "meter " << id;
            }
            last[m] = v;
            ++sends;
        } else {
            EXPECT_EQ(sent.count(id), 0u) << "meter " << id;
        }
    }
    return sends;
}

std::vector<double> fallingMeterValues(double start) {
    std::vector<double> sent;
    double last = start;
    // Stops once a step is under 0.002: start 1.0 gives 0.82, 0.6724 and so on, while start 0.01
    // gives none, since 0.0082 is only 0.0018 lower.
    for (double next = 0.82 * last; std::fabs(next - last) >= 0.002; next = 0.82 * last) {
        sent.push_back(next);
        last = next;
    }
    return sent;
}

}  // namespace zantrel::test
