#pragma once
// Module entry and exit of a plug-in bundle. The host calls the entry before
// GetPluginFactory and the exit after the factory's last release; calls may
// nest, so only the first entry and the last exit do the work.

#include "platform/vst3/abi/base.h"

#define SMTG_EXPORT_SYMBOL __attribute__((visibility("default")))

namespace Steinberg {

// The handle the host passed to the outermost entry (the dlopen handle on
// Linux, the bundle reference on macOS); null outside entry and exit.
void* getModuleHandle();

}  // namespace Steinberg

extern "C" {
SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle);
SMTG_EXPORT_SYMBOL bool ModuleExit();
}
