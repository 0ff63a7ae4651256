#include <atomic>

#include "platform/vst3/sdk/module.h"

namespace Steinberg {
namespace {
std::atomic<int> entryCount{0};
std::atomic<void*> moduleHandle{nullptr};

bool enter(void* handle) {
    if (entryCount.fetch_add(1) == 0) moduleHandle.store(handle);
    return true;
}

bool leave() {
    int count = entryCount.load();
    do {
        if (count <= 0) return false;  // an exit without its entry
    } while (!entryCount.compare_exchange_weak(count, count - 1));
    if (count == 1) moduleHandle.store(nullptr);
    return true;
}
}  // namespace

void* getModuleHandle() { return moduleHandle.load(); }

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
