#include "plugins/common/plugin_factory.h"

#include "platform/vst3/sdk/pluginfactory.h"
#include "platform/vst3/sdk/ustring.h"

namespace zantrel {

using namespace Steinberg;

namespace {

constexpr const char* kSdkVersion = "VST 3.8.1";

PClassInfo2 classRecord(const FUID& uid, const char* category, const char* name, uint32 classFlags,
                        const char* subCategories, const char* version) {
    PClassInfo2 info{};
    uid.toTUID(info.cid);
    info.cardinality = PClassInfo::kManyInstances;
    copyString8(info.category, PClassInfo2::kCategorySize, category);
    copyString8(info.name, PClassInfo2::kNameSize, name);
    info.classFlags = classFlags;
    copyString8(info.subCategories, PClassInfo2::kSubCategoriesSize, subCategories);
    copyString8(info.version, PClassInfo2::kVersionSize, version);
    copyString8(info.sdkVersion, PClassInfo2::kVersionSize, kSdkVersion);
    return info;
}

}  // namespace

IPluginFactory* bundleFactory(const BundleRow& row) {
    static const PFactoryInfo factoryInfo{"Orvelle Media", "https://www.orvellemedia.com", "",
                                          PFactoryInfo::kUnicode};
    static const BundleRow first = row;
    static const PClassInfo2 processorClass = classRecord(first.processorUID, kVstAudioEffectClass, first.name,
                                                          kDistributable, first.subCategories, first.version);
    static const PClassInfo2 controllerClass =
        classRecord(first.controllerUID, kVstComponentControllerClass, first.controllerName, 0, "", first.version);
    // Hosts that scan in parallel call this from several threads at once, and
    // one may drop the last reference while another asks: sharePluginFactory
    // hands out the living factory or builds a new one, under one lock.
    return sharePluginFactory([]() -> CPluginFactory* {
        auto* factory = new CPluginFactory(factoryInfo);
        factory->registerClass(&processorClass, first.createProcessor, nullptr);
        factory->registerClass(&controllerClass, first.createController, nullptr);
        return factory;
    });
}

}  // namespace zantrel
