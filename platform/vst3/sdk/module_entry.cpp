#include <mutex>

#include "platform/vst3/sdk/module.h"

namespace Steinberg {
namespace {
// Hosts that scan in parallel enter and leave one module from several
// threads; the count and the handle change together under one lock, so an
// entry racing the last exit never ends with a count but no handle.
std::mutex entryLock;
int entryCount = 0;
void* moduleHandle = nullptr;

bool enter(void* handle) {
    const std::lock_guard<std::mutex> guard(entryLock);
    if (entryCount++ == 0) moduleHandle = handle;
    return true;
}

bool leave() {
    const std::lock_guard<std::mutex> guard(entryLock);
    if (entryCount <= 0) return false;  // an exit without its entry
    if (--entryCount == 0) moduleHandle = nullptr;
    return true;
}
}  // namespace

void* getModuleHandle() {
    const std::lock_guard<std::mutex> guard(entryLock);
    return moduleHandle;
}

}  // namespace Steinberg

extern "C" {

SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle) { return Steinberg::enter(sharedLibraryHandle); }
SMTG_EXPORT_SYMBOL bool ModuleExit() { return Steinberg::leave(); }

#ifdef __APPLE__
using ZantrelBundleRef = struct __CFBundle*;
SMTG_EXPORT_SYMBOL bool bundleEntry(ZantrelBundleRef bundle) { return Steinberg::enter(bundle); }
SMTG_EXPORT_SYMBOL bool bundleExit() { return Steinberg::leave(); }
#endif

}  // extern "C"
