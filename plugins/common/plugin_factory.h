#pragma once
// The factory every bundle of the suite hands the host: the vendor's record
// and exactly two classes, the processor and then its controller. Bundles
// differ only in the row they pass in.

#include "platform/vst3/abi/factory.h"
#include "platform/vst3/sdk/fuid.h"

namespace zantrel {

struct BundleRow {
    const char* name;  // the processor's; the controller's is `controllerName`
    const char* controllerName;
    const char* subCategories;
    const char* version;
    const Steinberg::FUID& processorUID;
    const Steinberg::FUID& controllerUID;
    Steinberg::FUnknown* (*createProcessor)(void* context);
    Steinberg::FUnknown* (*createController)(void* context);
};

// The module's factory. The first call (and the first after the host released
// the last reference) builds it; later calls return it with one more
// reference; calls from several threads at once are safe. The class records
// are built once, from the first row given.
Steinberg::IPluginFactory* bundleFactory(const BundleRow& row);

}  // namespace zantrel
