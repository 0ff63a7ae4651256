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
    if (gPluginFactory != nullptr) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    gPluginFactory = new CPluginFactory(factoryInfo);

    static const PClassInfo2 processorClass = classRecord(row.processorUID, kVstAudioEffectClass, row.name,
                                                          kDistributable, row.subCategories, row.version);
    gPluginFactory->registerClass(&processorClass, row.createProcessor, nullptr);
    static const PClassInfo2 controllerClass =
        classRecord(row.controllerUID, kVstComponentControllerClass, row.controllerName, 0, "", row.version);
    gPluginFactory->registerClass(&controllerClass, row.createController, nullptr);
    return gPluginFactory;
}

}  // namespace zantrel
