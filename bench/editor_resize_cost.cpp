// What a host's size proposal costs an open editor: one bundle's editor
// opened in our host on the X display in DISPLAY, given sizes no sane host
// gives (onSize with 40000 x 40000, the whole int32 range, the largest
// surface), each time followed by one tick of the run loop, the editor's
// first paint at that size; before each, its normal size again. Prints per proposal
// the size the editor took, how long onSize and the paint blocked the host's
// GUI thread (wall time, and the CPU time of this thread and of the X server,
// which a busy machine inflates less), and the X server's resident memory
// afterwards and at its peak.
//
//   zantrel_editor_resize_cost <bundle.vst3>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <limits>
#include <string>

#include "bench/x_server_process.h"
#include "host/editor_session.h"
#include "host/module.h"
#include "host/plugin_instance.h"

namespace {

using namespace zantrel;
using Clock = std::chrono::steady_clock;
using Steinberg::ViewRect;

constexpr int32_t kLow = std::numeric_limits<int32_t>::min();
constexpr int32_t kHigh = std::numeric_limits<int32_t>::max();

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <bundle.vst3>\n", argv[0]);
        return 2;
    }
    const std::string bundle = argv[1];
    std::string error;
    auto module = host::Module::load(bundle, error);
    auto plugin = module ? host::PluginInstance::create(*module, error) : nullptr;
    auto session = plugin && plugin->controller() ? host::EditorSession::open(plugin->controller(), error) : nullptr;
    if (!session) {
        std::fprintf(stderr, "no editor for %s: %s\n", bundle.c_str(), error.c_str());
        return 1;
    }
    session->runTicks(2);
    const ViewRect normal = session->size();
    const long server = bench::xServerPid();
    struct Proposal {
        const char* name;
        ViewRect rect;
    };
    const Proposal proposals[] = {{"onSize 40000 x 40000", {0, 0, 40000, 40000}},
                                  {"onSize int32 range", {kLow, kLow, kHigh, kHigh}},
                                  {"onSize 32767 x 32767", {0, 0, 32767, 32767}}};
    std::string name = bundle;
    while (!name.empty() && name.back() == '/') name.pop_back();
    name = name.substr(name.rfind('/') + 1);
    for (const Proposal& p : proposals) {
        ViewRect back = normal;
        session->view()->onSize(&back);
        session->runLoop().tick();
        ViewRect rect = p.rect;
        const auto start = Clock::now();
        const double serverStart = bench::processCpuSeconds(server);
        const double ownStart = bench::threadSeconds();
        session->view()->onSize(&rect);
        const double sized = secondsSince(start);
        session->runLoop().tick();
        const double painted = secondsSince(start);
        const double serverCpu = bench::processCpuSeconds(server) - serverStart;
        const double ownCpu = bench::threadSeconds() - ownStart;
        const ViewRect taken = session->size();
        const bench::ResidentMemory memory = bench::residentMemory(server);
        std::printf("%-26s %-20s took %5d x %5d  onSize %6.3f s  first paint %6.3f s  CPU: editor %6.3f s, X server "
                    "%6.2f s  X server %5.0f MB (peak %5.0f MB)\n",
                    name.c_str(), p.name, taken.getWidth(), taken.getHeight(), sized, painted - sized, ownCpu, serverCpu,
                    static_cast<double>(memory.now) / 1e6, static_cast<double>(memory.peak) / 1e6);
    }
    session.reset();
    plugin.reset();
    return 0;
}
