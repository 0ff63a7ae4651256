#pragma once
// The X server a measuring tool's editor talks to, seen from /proc: the
// process serving DISPLAY, its CPU time and its memory.

#include <cstdint>

namespace zantrel::bench {

// The Xvfb (or Xorg) serving DISPLAY: the X server process whose arguments
// name the display; 0 when none is found.
long xServerPid();

// CPU seconds of a process from /proc/<pid>/stat (user + system).
double processCpuSeconds(long pid);

// CPU seconds of the calling thread: the editor's own share beside the server's.
double threadSeconds();

// A process's resident memory now and at its peak (VmRSS, VmHWM), in bytes.
struct ResidentMemory {
    int64_t now = 0, peak = 0;
};
ResidentMemory residentMemory(long pid);

}  // namespace zantrel::bench
