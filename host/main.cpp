// zantrel-host: prints what a VST 3 bundle offers, renders a sound file
// through it, or opens its editor and saves a screenshot.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/audio_file.h"
#include "host/editor_session.h"
#include "host/factory_listing.h"
#include "host/module.h"
#include "host/plugin_instance.h"
#include "host/render.h"
#include "host/text.h"

namespace {

using namespace zantrel::host;

// To standard output when asked for (--help), else to standard error.
int usage(FILE* to = stderr) {
    std::fprintf(to,
                 "usage: zantrel-host info <bundle.vst3>\n"
                 "       zantrel-host render <bundle.vst3> <in.wav> <out.wav> [--block N] [--rate Hz] "
                 "[--start SAMPLES] [--no-context] [ID=value ...]\n"
                 "       zantrel-host editor <bundle.vst3> --png <file.png> [--ticks N] [ID=value ...]\n"
                 "  values are normalised (0..1) and apply from the first sample;\n"
                 "  --rate sets the rate the plug-in is told (default: the file's);\n"
                 "  --start sets the project time of the first sample (default 0, may be negative);\n"
                 "  --no-context gives the plug-in no transport at all;\n"
                 "  the editor opens on the X display in DISPLAY, with the values set on the\n"
                 "  controller as a host sets them, and runs N ticks (default 30) first.\n");
    // Exit status 2 marks a command line that could not be used; only the --help path passes
    // stdout and so gets 0.
    return to == stdout ? 0 : 2;
}

// Any media type other than kAudio is printed as "event"; info only ever passes kAudio or kEvent.
const char* mediaName(int32_t media) { return media == Steinberg::Vst::kAudio ? "audio" : "event"; }

void printClasses(const FactoryListing& listing) {
    const auto& f = listing.factory;
    // The URL and e-mail are fixed-size character arrays of the factory info, read through
    // fromField with their PFactoryInfo sizes.
    std::printf("factory: vendor \"%s\", url \"%s\", email \"%s\", flags 0x%X\n", listing.vendor().c_str(),
                fromField(f.url, Steinberg::PFactoryInfo::kURLSize).c_str(),
                fromField(f.email, Steinberg::PFactoryInfo::kEmailSize).c_str(), static_cast<unsigned>(f.flags));
    // The printed class number is the entry's index in listing.classes.
    for (size_t i = 0; i < listing.classes.size(); ++i) {
        const ClassEntry& c = listing.classes[i];
        std::printf("class %zu: \"%s\"\n  category \"%s\", subcategories \"%s\", vendor \"%s\"\n"
                    "  version \"%s\", sdk \"%s\", cardinality 0x%X, flags 0x%X\n  cid %s\n",
                    i, c.name.c_str(), c.category.c_str(), c.subCategories.c_str(), c.vendor.c_str(),
                    c.version.c_str(), c.sdkVersion.c_str(), static_cast<unsigned>(c.cardinality),
                    static_cast<unsigned>(c.classFlags), c.cidHex.c_str());
    }
}

// Loads the bundle and prints its factory, then builds one instance and prints its buses, latency,
// tail and parameters. It returns 1 as soon as loading or creating fails, with the reason on
// standard error.
int info(const std::string& bundle) {
    std::string error;
    auto module = Module::load(bundle, error);
    if (!module) {
        std::fprintf(stderr, "zantrel-host: %s\n", error.c_str());
        return 1;
    }
    // The listing is printed before an instance is made, so a bundle whose class cannot be created
    // still shows what its factory offers.
    printClasses(listFactory(module->factory()));
    auto plugin = PluginInstance::create(*module, error);
    if (!plugin) {
        std::fprintf(stderr, "zantrel-host: %s\n", error.c_str());
        return 1;
    }
    // Buses print in the order audio input, audio output, event input, event output.
    for (int32_t media : {Steinberg::Vst::kAudio, Steinberg::Vst::kEvent}) {
        for (int32_t dir : {Steinberg::Vst::kInput, Steinberg::Vst::kOutput}) {
            for (const BusDescription& b : plugin->buses(media, dir)) {
                std::printf("%s %s bus \"%s\": %d channels, %s, flags 0x%X\n", mediaName(media),
                            dir == Steinberg::Vst::kInput ? "input" : "output", b.name.c_str(), b.channelCount,
                            b.busType == Steinberg::Vst::kMain ? "main" : "aux", b.flags);
            }
        }
    }
    // Latency and tail are asked for only after a fixed setup of 48000 Hz and 512-sample blocks,
    // and the printed line names that rate.
    plugin->setupProcessing(48000.0, 512);
    std::printf("latency %u samples, tail %u samples (at 48000 Hz)\n", plugin->latency(), plugin->tail());
    const auto params = plugin->parameters();
    std::printf("%zu parameters:\n", params.size());
    for (const ParameterDescription& p : params) {
        std::printf("  %u \"%s\" units \"%s\" steps %d default %.6f flags 0x%X\n", p.id, p.title.c_str(),
                    p.units.c_str(), p.stepCount, p.defaultValue, static_cast<unsigned>(p.flags));
    }
    return 0;
}

// strtod leaves end at the first character it did not use, so "0.5" passes and "0.5x" fails. The
// empty test is needed because on "" end already sits on the terminator. Forms strtod takes, such
// as leading spaces or "inf", pass too.
bool parseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end != nullptr && *end == '\0';
}

// "ID=value" with a whole ID and a number.
bool parseAssignment(const std::string& a, uint32_t& id, double& value) {
    // Splits at the first '='. "12=0.25" gives ID 12 and value 0.25, while "12.5=1", "-1=0" or
    // text without '=' fail. The value side takes any number parseNumber accepts; nothing here
    // holds it to 0..1.
    const size_t eq = a.find('=');
    double number = 0.0;
    // The upper bound is the largest int32 value. The round trip through uint32_t then rejects a
    // fractional ID, since 12.5 comes back as 12.
    if (eq == std::string::npos || !parseNumber(a.substr(0, eq), number) || number < 0 || number > 2147483647.0 ||
        number != static_cast<double>(static_cast<uint32_t>(number)) || !parseNumber(a.substr(eq + 1), value)) {
        return false;
    }
    id = static_cast<uint32_t>(number);
    return true;
}

// Reads the bundle from args[0], then --png (required), --ticks and ID=value settings in any
// order. It then loads the plug-in, sets the values on its controller, opens the editor, runs the
// ticks and saves one PNG screenshot.
int editor(const std::vector<std::string>& args) {
    if (args.empty()) return usage();
    std::string png;
    int ticks = 30;
    std::vector<std::pair<uint32_t, double>> values;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        double number = 0.0;
        // A --png or --ticks with no usable value after it falls through to parseAssignment, which
        // refuses it and prints usage.
        if (a == "--png" && i + 1 < args.size()) {
            png = args[++i];
        } else if (a == "--ticks" && i + 1 < args.size() && parseNumber(args[i + 1], number) && number >= 0 &&
                   number <= 100000) {
            // Ticks are truncated, so --ticks 2.7 runs 2.
            ticks = static_cast<int>(number);
            ++i;
        } else {
            uint32_t id = 0;
            if (!parseAssignment(a, id, number)) {
                std::fprintf(stderr, "zantrel-host: cannot read argument \"%s\"\n", a.c_str());
                return usage();
            }
            values.emplace_back(id, number);
        }
    }
    if (png.empty()) return usage();

    std::string error;
    auto module = Module::load(args[0], error);
    // Creation is skipped when loading failed, leaving the load's message in error.
    auto plugin = module ? PluginInstance::create(*module, error) : nullptr;
    if (!plugin || plugin->controller() == nullptr) {
        // Both load and create clear error first, so an empty message here means the instance was
        // made but offered no controller.
        std::fprintf(stderr, "zantrel-host: %s\n", error.empty() ? "the plug-in has no controller" : error.c_str());
        return 1;
    }
    // Values go to the controller before the editor opens, in command-line order, so a repeated ID
    // ends at its last value. The controller's answer to each call is not checked.
    for (const auto& [id, value] : values) plugin->controller()->setParamNormalized(id, value);
    auto session = EditorSession::open(plugin->controller(), error);
    if (!session) {
        std::fprintf(stderr, "zantrel-host: %s\n", error.c_str());
        return 1;
    }
    // The screenshot shows the editor after N ticks; with --ticks 0 it is captured straight after
    // opening.
    session->runTicks(ticks);
    const Screenshot shot = session->capture();
    if (!shot.writePng(png)) {
        std::fprintf(stderr, "zantrel-host: cannot write %s\n", png.c_str());
        return 1;
    }
    std::printf("editor %dx%d ticks=%d png=%s\n", shot.width, shot.height, ticks, png.c_str());
    return 0;
}

// errno is reset first because strtoll only sets it on failure. An out-of-range value such as
// 99999999999999999999 then gives ERANGE and is refused, and base 10 makes "0x10" fail at the 'x'.
bool parseInteger(const std::string& text, long long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && end != nullptr && *end == '\0' && errno == 0;
}

// Takes bundle, input file and output file from args[0..2] and options from args[3] on. It reads
// the input, renders it with renderAudio, writes the result and prints one summary line.
int render(const std::vector<std::string>& args) {
    if (args.size() < 3) return usage();
    RenderOptions options;
    for (size_t i = 3; i < args.size(); ++i) {
        double number = 0.0;
        const std::string& a = args[i];
        long long samples = 0;
        // A --start whose value is not a whole number in range falls through to parseAssignment
        // and is refused.
        if (a == "--start" && i + 1 < args.size() && parseInteger(args[i + 1], samples)) {
            options.startSamples = samples;
            ++i;
            continue;
        }
        if (a == "--no-context") {
            options.processContext = false;
            continue;
        }
        if ((a == "--block" || a == "--rate") && i + 1 < args.size() && parseNumber(args[i + 1], number)) {
            // A size past the cap stays past it for the renderer to refuse;
            // the conversion is defined only in range.
            if (a == "--block") {
                // --block 2.9 gives 2, -5 gives 0 and 1e12 gives kMaxRenderBlock + 1. NaN is
                // tested first because std::clamp passes NaN through unchanged.
                options.blockSize =
                    std::isnan(number) ? 0 : static_cast<int32_t>(std::clamp(number, 0.0, kMaxRenderBlock + 1.0));
            } else {
                // The rate is stored as parsed, with no range test here.
                options.sampleRate = number;
            }
            ++i;
            continue;
        }
        uint32_t id = 0;
        if (!parseAssignment(a, id, number)) {
            std::fprintf(stderr, "zantrel-host: cannot read argument \"%s\"\n", a.c_str());
            return usage();
        }
        // Each setting is queued as ID, offset 0, value, which is how values apply from the first
        // sample.
        options.parameters.push_back({id, 0, number});
    }

    std::string error;
    // The input file is read before renderAudio is given the bundle, so an unreadable file fails
    // first.
    auto input = readAudioFile(args[1], error);
    if (!input) {
        std::fprintf(stderr, "zantrel-host: %s\n", error.c_str());
        return 1;
    }
    auto result = renderAudio(args[0], *input, options, error);
    // The output is written only after a successful render, and both failures report through the
    // same error string.
    if (!result || !writeAudioFile(args[2], result->output, error)) {
        std::fprintf(stderr, "zantrel-host: %s\n", error.c_str());
        return 1;
    }
    // The layout suffix appears only when arrangementAccepted is false.
    std::printf("latency=%u in_rms=%.2f out_rms=%.2f out_peak=%.2f max_diff=%.6g channels=%d class=\"%s\"%s\n",
                result->latency, result->inputRmsDb, result->outputRmsDb, result->outputPeakDb,
                result->maxDifference, result->channels, result->className.c_str(),
                result->arrangementAccepted ? "" : " layout=plugin's");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // argv[0] is dropped, so args[0] is the command word.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) return usage(stdout);
    // info takes exactly one bundle; an extra argument falls through to usage.
    if (args.size() == 2 && args[0] == "info") return info(args[1]);
    // render and editor receive only the arguments after their command word.
    if (!args.empty() && args[0] == "render") return render({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "editor") return editor({args.begin() + 1, args.end()});
    return usage();
}
