#pragma once
// Checks of the meters a bundle sends through our host: peaks on the meter
// scale, the points of one block, and falling meters block by block.

#include <map>
#include <vector>

#include "host/parameter_changes.h"
#include "host/plugin_instance.h"

namespace zantrel::test {

// A peak as a meter shows it: -60..0 dBFS as 0..1.
double peakMeterOf(double peak);

// One stereo block through a started plug-in; returns its output changes.
std::vector<host::ParamPoint> processStereoBlock(host::PluginInstance& plugin, const float* left, const float* right,
                                                 std::vector<float>& outL, std::vector<float>& outR,
                                                 const std::vector<host::ParamPoint>& changes = {});

// The meter points among `changes`, by ID; each must be one point at offset
// 0 for an ID in firstId..lastId.
std::map<Steinberg::Vst::ParamID, double> sentMeters(const std::vector<host::ParamPoint>& changes,
                                                     Steinberg::Vst::ParamID firstId, Steinberg::Vst::ParamID lastId);

// One block of falling meters firstId, firstId + 1, ...: each of `values`
// is raised to 0.82 of its `last` and must have been sent exactly when it
// moved by 0.002 or more, `last` then taking it. Returns how many were sent.
int expectFallingMeters(const std::vector<double>& values, std::vector<double>& last, Steinberg::Vst::ParamID firstId,
                        const std::map<Steinberg::Vst::ParamID, double>& sent);

// What a falling meter sends, block by block, as it sinks from `start` in
// silence: 0.82 times the value last sent, for as long as that moves it by
// the dead band or more.
std::vector<double> fallingMeterValues(double start);

}  // namespace zantrel::test
