#pragma once
// Renders an audio file through a bundle as a host would: set up at the
// file's rate, main buses in the file's arrangement where the plug-in allows,
// parameters applied at offset 0 of the first block, latency compensated, the
// transport playing from a chosen project time (or no process context).

#include <optional>
#include <string>
#include <vector>

#include "host/audio_file.h"
#include "host/parameter_changes.h"

namespace zantrel::host {

// Hosts hand plug-ins 32 to 8192 frames a block, offline renders included;
// a block far past that only makes the plug-in and this host allocate
// scratch for it (a typo of 1000000000 asked for gigabytes).
inline constexpr int32_t kMaxRenderBlock = 65536;

struct RenderOptions {
    int32_t blockSize = 512;
    double sampleRate = 0.0;  // 0: the input file's rate
    std::vector<ParamPoint> parameters;
    int64_t startSamples = 0;     // project time of the first sample
    bool processContext = true;   // false: the plug-in gets no process context
};

struct RenderResult {
    std::string className;
    uint32_t latency = 0;
    bool arrangementAccepted = false;  // false: the plug-in kept its own layout
    int32_t channels = 0;              // output channels
    double inputRmsDb = 0.0;
    double outputRmsDb = 0.0;
    double outputPeakDb = 0.0;
    // Largest |out - in| over the channels both have; 0 means untouched.
    double maxDifference = 0.0;
    AudioData output;
};

// Refuses, with the reason in `error`, what it cannot honour: a block size
// outside 1..kMaxRenderBlock, a parameter the plug-in does not have or only
// reports (a meter), a value that is not a number from 0 to 1, and an input
// with more channels than the plug-in's main bus takes. The one exception is
// a stereo input on a plug-in that keeps a mono bus: that renders the first
// channel, shown by arrangementAccepted being false.
std::optional<RenderResult> renderAudio(const std::string& bundlePath, const AudioData& input,
                                        const RenderOptions& options, std::string& error);

// Level of all channels together in dBFS (floor -180).
double rmsDbfs(const std::vector<std::vector<float>>& channels);
double peakDbfs(const std::vector<std::vector<float>>& channels);

}  // namespace zantrel::host
