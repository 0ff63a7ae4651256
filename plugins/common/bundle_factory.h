#pragma once
// The factory every bundle of the suite hands its host: the vendor's record
// and two classes, the processor first and its controller second. Bundles
// differ only in their row.

#include "platform/vst3/sdk/fuid.h"
#include "platform/vst3/sdk/pluginfactory.h"

namespace zantrel {

struct BundleRow {
    const char* name;            // the processor class; the controller's adds " Controller"
    const char* controllerName;
    const char* subCategories;
    const char* version;
    Steinberg::uint32 processorWords[4];
    Steinberg::uint32 controllerWords[4];
};

constexpr Steinberg::FUID processorUid(const BundleRow& row) {
    return {row.processorWords[0], row.processorWords[1], row.processorWords[2], row.processorWords[3]};
}
constexpr Steinberg::FUID controllerUid(const BundleRow& row) {
    return {row.controllerWords[0], row.controllerWords[1], row.controllerWords[2], row.controllerWords[3]};
}

// GetPluginFactory's body: the module's factory with one more reference when
// it exists, otherwise a new one holding the row's two classes.
Steinberg::IPluginFactory* bundleFactory(const BundleRow& row, Steinberg::CPluginFactory::CreateFunc createProcessor,
                                         Steinberg::CPluginFactory::CreateFunc createController);

}  // namespace zantrel
