// What an open editor costs while a host waits: one bundle's editor opened in
// our host on the X display in DISPLAY, the host's run loop ticking every
// 16 ms for a number of seconds, with nothing changing ("idle") or with a
// tone playing through the processor and its meters handed to the controller
// each tick ("playing"). Prints as shares of one core the CPU time of this
// process, of the run loop's ticks alone (the editor's own work; the rest is
// this host waking every 16 ms and playing, which a host pays with or
// without our editor) and of the X server (read from /proc); then the bytes
// and write calls this process made (nearly all of them X requests).
//
// "none" runs the same loop with no editor open: the floor of this host.
//
//   zantrel_editor_idle_cost <bundle.vst3> [idle|playing|none] [seconds]

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/x_server_process.h"
#include "host/editor_session.h"
#include "host/module.h"
#include "host/plugin_instance.h"

namespace {

using namespace zantrel;
using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;
constexpr int kTickFrames = 768;  // 16 ms of audio per tick
constexpr auto kTick = std::chrono::milliseconds(16);

double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// "wchar" and "syscw" of this process.
std::pair<long long, long long> writes() {
    std::ifstream in("/proc/self/io");
    std::string key;
    long long value = 0, bytes = 0, calls = 0;
    while (in >> key >> value) {
        if (key == "wchar:") bytes = value;
        if (key == "syscw:") calls = value;
    }
    return {bytes, calls};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <bundle.vst3> [idle|playing] [seconds]\n", argv[0]);
        return 2;
    }
    const std::string bundle = argv[1];
    const std::string mode = argc > 2 ? argv[2] : "idle";
    const bool playing = mode == "playing";
    const double seconds = argc > 3 ? std::atof(argv[3]) : 10.0;

    std::string error;
    auto module = host::Module::load(bundle, error);
    auto plugin = module ? host::PluginInstance::create(*module, error) : nullptr;
    if (!plugin || plugin->controller() == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", bundle.c_str(), error.c_str());
        return 1;
    }
    const int channels = plugin->setMainChannels(2) ? 2 : 1;
    if (!plugin->setMainChannels(channels) || plugin->setupProcessing(kRate, kTickFrames) != Steinberg::kResultOk ||
        !plugin->start()) {
        std::fprintf(stderr, "%s refuses to process\n", bundle.c_str());
        return 1;
    }
    plugin->setTransport({true, 0, 0, 0});
    auto session = mode == "none" ? nullptr : host::EditorSession::open(plugin->controller(), error);
    host::Ref<host::RunLoop> emptyLoop = host::make<host::RunLoop>();
    if (!session && mode != "none") {
        std::fprintf(stderr, "no editor for %s: %s\n", bundle.c_str(), error.c_str());
        return 1;
    }

    std::vector<std::vector<float>> in(static_cast<size_t>(channels), std::vector<float>(kTickFrames));
    std::vector<std::vector<float>> out = in;
    std::vector<const float*> inPtr;
    std::vector<float*> outPtr;
    for (int c = 0; c < channels; ++c) {
        inPtr.push_back(in[static_cast<size_t>(c)].data());
        outPtr.push_back(out[static_cast<size_t>(c)].data());
    }
    long long frame = 0;
    double inRunLoop = 0.0;
    // One tick as a host runs it: a block of audio when playing (its meters
    // handed to the controller as a host does), then the run loop.
    auto tick = [&] {
        if (playing) {
            for (int i = 0; i < kTickFrames; ++i, ++frame) {
                const float v = static_cast<float>(0.25 * std::sin(2 * M_PI * 220.0 * frame / kRate) *
                                                   (0.6 + 0.4 * std::sin(2 * M_PI * 0.7 * frame / kRate)));
                for (auto& channel : in) channel[static_cast<size_t>(i)] = v;
            }
            plugin->processBlock(inPtr.data(), outPtr.data(), kTickFrames);
            for (const host::ParamPoint& p : plugin->outputChanges()) plugin->controller()->setParamNormalized(p.id, p.value);
        }
        const double before = bench::threadSeconds();
        (session ? session->runLoop() : *emptyLoop).tick();
        inRunLoop += bench::threadSeconds() - before;
    };

    if (session) session->runTicks(2);  // embedded, mapped and painted once
    auto next = Clock::now();
    for (int i = 0; i < 60; ++i) {  // settles: meters fall to rest, first exposes handled
        tick();
        std::this_thread::sleep_until(next += kTick);
    }

    const long server = bench::xServerPid();
    const double hostStart = processSeconds();
    const double serverStart = bench::processCpuSeconds(server);
    const auto [bytesStart, callsStart] = writes();
    inRunLoop = 0.0;
    const auto start = Clock::now();
    next = start;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        tick();
        std::this_thread::sleep_until(next += kTick);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double hostCpu = processSeconds() - hostStart;
    const double serverCpu = bench::processCpuSeconds(server) - serverStart;
    const auto [bytesEnd, callsEnd] = writes();

    std::string name = bundle;
    while (!name.empty() && name.back() == '/') name.pop_back();
    name = name.substr(name.rfind('/') + 1);
    std::printf("%-28s %-8s host %6.2f %%  run loop %6.2f %%  X server %6.2f %%  %10lld bytes  %7lld writes  in %.1f s%s\n",
                name.c_str(), mode.c_str(), 100 * hostCpu / wall, 100 * inRunLoop / wall,
                100 * serverCpu / wall, bytesEnd - bytesStart,
                callsEnd - callsStart, wall, server == 0 ? "  (X server not found)" : "");
    session.reset();
    plugin.reset();
    return 0;
}
