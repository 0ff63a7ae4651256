/*
 * Renders audio through a plug-in bundle and measures the result. renderAudio checks the request,
 * loads and creates the plug-in, fixes its main channels and set-up, starts it, runs the
 * latency-padded input through processAll, stops it, trims the latency and fills a RenderResult.
 * Value ranges are checked before anything loads, while writability needs the live instance. The
 * level helpers share toDb, which floors silence at -180 dBFS.
 */
#include "host/render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/factory_listing.h"
#include "host/module.h"
#include "host/plugin_instance.h"

namespace zantrel::host {

namespace {

double toDb(double linear) { return 20.0 * std::log10(std::max(linear, 1e-9)); }

std::string shown(double value) {
    char text[32];
    // %g keeps short values short in error messages, so 1.5 reads "1.5" and 2 reads "2".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

bool valuesInRange(const std::vector<ParamPoint>& points, std::string& error) {
    for (const ParamPoint& p : points) {
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused too.
        if (!(p.value >= 0.0 && p.value <= 1.0)) {
            error = "parameter " + std::to_string(p.id) + " takes a number from 0 to 1, not " + shown(p.value);
            return false;
        }
    }
    return true;
}

// A value sent to an ID the plug-in lacks, or to a meter it only reports,
// would be dropped, and the render would quietly use the defaults.
bool parametersWritable(const PluginInstance& plugin, const std::vector<ParamPoint>& points, std::string& error) {
    const std::vector<ParameterDescription> known = plugin.parameters();
    for (const ParamPoint& p : points) {
        const auto found = std::find_if(known.begin(), known.end(), [&](const auto& d) { return d.id == p.id; });
        if (found == known.end()) {
            error = "the plug-in has no parameter " + std::to_string(p.id);
            return false;
        }
        if ((found->flags & Vst::ParameterInfo::kIsReadOnly) != 0) {
            error = "parameter " + std::to_string(p.id) + " (\"" + found->title + "\") is read-only";
            return false;
        }
    }
    return true;
}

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
    if (options.blockSize <= 0 || options.blockSize > kMaxRenderBlock) {
        error = "block size must be from 1 to " + std::to_string(kMaxRenderBlock);
        return std::nullopt;
    }
    if (!valuesInRange(options.parameters, error)) return std::nullopt;
    auto module = Module::load(bundlePath, error);
    if (!module) return std::nullopt;
    auto plugin = PluginInstance::create(*module, error);
    // Writability needs the instance's parameter list, so it is checked only after creation; a
    // failed create has already set `error`.
    if (!plugin || !parametersWritable(*plugin, options.parameters, error)) return std::nullopt;

    RenderResult result;
    const FactoryListing listing = listFactory(module->factory());
    const int index = listing.find(kVstAudioEffectClass);
    // Empty when the factory listing has no class of that category.
    result.className = index >= 0 ? listing.classes[static_cast<size_t>(index)].name : "";

    // Only mono and stereo are asked for; a wider file asks for stereo and is
    // refused below unless the plug-in took more.
    const auto fileChannels = static_cast<int32>(input.channels.size());
    // A 1-channel file asks for mono, 2 or more ask for stereo; the answer is only recorded, since
    // the arrangement actually in force is read back on the next line.
    result.arrangementAccepted = plugin->setMainChannels(std::min<int32>(2, fileChannels));
    const int32 busChannels = plugin->busChannels(Vst::kInput, 0);
    const bool stereoOnMono = fileChannels == 2 && busChannels == 1;
    // Example: a 6-channel file on a plug-in that stayed stereo gives 6 > 2 and is refused; a
    // 2-channel file on a kept mono bus passes as stereoOnMono.
    if (fileChannels > busChannels && !stereoOnMono) {
        error = "input has " + std::to_string(fileChannels) + " channels, more than the " +
                std::to_string(busChannels) + " of the plug-in's main input bus";
        return std::nullopt;
    }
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
    // Read after start, so it reflects the set-up and activation the plug-in was given.
    result.latency = plugin->latency();

    // Run the latency's worth of silence after the input, then drop as much
    // from the front, so the output lines up with the input.
    std::vector<std::vector<float>> padded = input.channels;
    for (auto& ch : padded) ch.resize(ch.size() + result.latency, 0.0f);
    std::vector<std::vector<float>> out;
    const tresult processed = plugin->processAll(padded, out, options.blockSize, options.parameters);
    // Stopped before the result is checked, so a refused block still leaves the plug-in
    // deactivated.
    plugin->stop();
    if (processed != kResultOk) {
        error = "process refused a block (result " + std::to_string(processed) + ")";
        return std::nullopt;
    }
    // Example: latency 64 and 1000 input frames give 1064 padded frames; dropping the first 64 of
    // each output channel lines the output up with the input.
    for (auto& ch : out) ch.erase(ch.begin(), ch.begin() + result.latency);

    result.channels = static_cast<int32_t>(out.size());
    result.inputRmsDb = rmsDbfs(input.channels);
    result.outputRmsDb = rmsDbfs(out);
    result.outputPeakDb = peakDbfs(out);
    for (size_t c = 0; c < out.size(); ++c) {
        // An output channel past the input's count is compared with the last input channel, so
        // mono in and stereo out checks both sides against the one input; frames count only where
        // both exist.
        const auto& in = input.channels[std::min(c, input.channels.size() - 1)];
        for (size_t f = 0; f < out[c].size() && f < in.size(); ++f) {
            result.maxDifference = std::max(result.maxDifference, static_cast<double>(std::fabs(out[c][f] - in[f])));
        }
    }
    // The output keeps the file's rate even when options.sampleRate processed at another.
    result.output.sampleRate = input.sampleRate;
    result.output.channels = std::move(out);
    return result;
}

}  // namespace zantrel::host
