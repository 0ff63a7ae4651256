/*
 * Finds the X server process serving DISPLAY by scanning /proc, and reads any process's CPU time
 * and resident memory from its /proc files. Each reader returns zeros when the pid is not positive
 * or its file cannot be read, so a missing server measures as nothing.
 */
#include "bench/x_server_process.h"

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zantrel::bench {

long xServerPid() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) return 0;
    std::string wanted = display;
    // Drops a screen suffix after the colon, so ":99.0" is matched as ":99"; with no colon both
    // searches yield npos and the name stays whole.
    if (const size_t dot = wanted.find('.', wanted.find(':')); dot != std::string::npos) wanted.resize(dot);
    DIR* proc = opendir("/proc");
    long found = 0;
    while (dirent* entry = proc != nullptr ? readdir(proc) : nullptr) {
        const long pid = std::strtol(entry->d_name, nullptr, 10);
        if (pid <= 0) continue;
        std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
        std::vector<std::string> args;
        for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
        if (args.empty() || (args[0].find("Xvfb") == std::string::npos && args[0].find("Xorg") == std::string::npos)) {
            continue;
        }
        for (const std::string& arg : args) {
            // Any argument equal to the display name counts; when several servers match, the last
            // one readdir lists wins.
            if (arg == wanted) found = pid;
        }
    }
    if (proc != nullptr) closedir(proc);
    return found;
}

double processCpuSeconds(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (pid <= 0 || !std::getline(in, line)) return 0.0;
    // Starts after the last ')' and its space, since the command name may hold spaces or
    // parentheses; the first field read is field 3, the state.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0.0;
    for (int i = 3; fields >> field && i <= 15; ++i) {
        if (i == 14 || i == 15) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

ResidentMemory residentMemory(long pid) {
    ResidentMemory memory;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    int64_t kb = 0;
    while (pid > 0 && in >> key) {
        // Tokens are read one by one, so the unit "kB" is read as a key and ignored.
        if (key == "VmRSS:" && in >> kb) memory.now = kb * 1024;
        if (key == "VmHWM:" && in >> kb) memory.peak = kb * 1024;
    }
    return memory;
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace zantrel::bench
