// A bundle that is wrong in one way, chosen at compile time; the loader must
// refuse it with a reason.

#include "platform/vst3/abi/factory.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

#ifndef FAKE_NOMODULEENTRY
EXPORT bool ModuleEntry(void*) {
#ifdef FAKE_ENTRYREFUSES
    return false;
#else
    return true;
#endif
}
#endif

#ifndef FAKE_NOMODULEEXIT
EXPORT bool ModuleExit() { return true; }
#endif

#ifndef FAKE_NOFACTORY
// Only reached by the variant whose factory is null; the others are refused earlier.
EXPORT Steinberg::IPluginFactory* GetPluginFactory() { return nullptr; }
#endif
