#include "host/render.h"

#include <algorithm>
#include <cmath>

#include "host/factory_listing.h"
#include "host/module.h"
#include "host/plugin_instance.h"

namespace zantrel::host {

namespace {

double toDb(double linear) { return 20.0 * std::log10(std::max(linear, 1e-9)); }

}  // namespace

double rmsDbfs(const std::vector<std::vector<float>>& channels) {
    double sum = 0.0;
    size_t count = 0;
    for (const auto& ch : channels) {
        for (float s : ch) sum += static_cast<double>(s) * s;
        count += ch.size();
    }
    return toDb(count == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(count)));
}

double peakDbfs(const std::vector<std::vector<float>>& channels) {
    double peak = 0.0;
    for (const auto& ch : channels) {
        for (float s : ch) peak = std::max(peak, static_cast<double>(std::fabs(s)));
    }
    return toDb(peak);
}

std::optional<RenderResult> renderAudio(const std::string& bundlePath, const AudioData& input,
                                        const RenderOptions& options, std::string& error) {
    if (input.channels.empty()) {
        error = "input has no channels";
        return std::nullopt;
    }
    if (options.blockSize <= 0) {
        error = "block size must be at least 1";
        return std::nullopt;
    }
    auto module = Module::load(bundlePath, error);
    if (!module) return std::nullopt;
    auto plugin = PluginInstance::create(*module, error);
    if (!plugin) return std::nullopt;

    RenderResult result;
    const FactoryListing listing = listFactory(module->factory());
    const int index = listing.find(kVstAudioEffectClass);
    result.className = index >= 0 ? listing.classes[static_cast<size_t>(index)].name : "";

    const int32 fileChannels = std::min<int32>(2, static_cast<int32>(input.channels.size()));
    result.arrangementAccepted = plugin->setMainChannels(fileChannels);
    const double rate = options.sampleRate > 0.0 ? options.sampleRate : input.sampleRate;
    if (plugin->setupProcessing(rate, options.blockSize) != kResultOk) {
        error = "plug-in refused the set-up at " + std::to_string(rate) + " Hz";
        return std::nullopt;
    }
    Transport transport;
    transport.context = options.processContext;
    transport.position = options.startSamples;
    plugin->setTransport(transport);
    if (!plugin->start()) {
        error = "plug-in refused to activate";
        return std::nullopt;
    }
    result.latency = plugin->latency();

    // Run the latency's worth of silence after the input, then drop as much
    // from the front, so the output lines up with the input.
    std::vector<std::vector<float>> padded = input.channels;
    for (auto& ch : padded) ch.resize(ch.size() + result.latency, 0.0f);
    std::vector<std::vector<float>> out;
    const tresult processed = plugin->processAll(padded, out, options.blockSize, options.parameters);
    plugin->stop();
    if (processed != kResultOk) {
        error = "process refused a block (result " + std::to_string(processed) + ")";
        return std::nullopt;
    }
    for (auto& ch : out) ch.erase(ch.begin(), ch.begin() + result.latency);

    result.channels = static_cast<int32_t>(out.size());
    result.inputRmsDb = rmsDbfs(input.channels);
    result.outputRmsDb = rmsDbfs(out);
    result.outputPeakDb = peakDbfs(out);
    for (size_t c = 0; c < out.size(); ++c) {
        const auto& in = input.channels[std::min(c, input.channels.size() - 1)];
        for (size_t f = 0; f < out[c].size() && f < in.size(); ++f) {
            result.maxDifference = std::max(result.maxDifference, static_cast<double>(std::fabs(out[c][f] - in[f])));
        }
    }
    result.output.sampleRate = input.sampleRate;
    result.output.channels = std::move(out);
    return result;
}

}  // namespace zantrel::host
