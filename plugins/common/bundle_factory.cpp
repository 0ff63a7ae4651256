/*
 * Builds the one plug-in factory a module hands its host. bundleFactory returns the module's
 * global factory when it already exists, with one more reference for the caller. Otherwise it
 * creates that factory and registers the row's processor class first and its controller class
 * second. classInfo fills in each class's record.
 */
#include "plugins/common/bundle_factory.h"

#include "platform/vst3/sdk/ustring.h"

namespace zantrel {

using namespace Steinberg;

namespace {

// Starts from a zero-filled record, so any text field not copied into stays empty. Every class is
// registered as one the host may instantiate many times.
PClassInfo2 classInfo(const FUID& cid, const char* category, const char* name, int32 classFlags,
                      const char* subCategories, const char* version) {
    PClassInfo2 info{};
    cid.toTUID(info.cid);
    info.cardinality = PClassInfo::kManyInstances;
    copyString8(info.category, PClassInfo2::kCategorySize, category);
    copyString8(info.name, PClassInfo2::kNameSize, name);
    info.classFlags = static_cast<uint32>(classFlags);
    copyString8(info.subCategories, PClassInfo2::kSubCategoriesSize, subCategories);
    copyString8(info.version, PClassInfo2::kVersionSize, version);
    copyString8(info.sdkVersion, PClassInfo2::kVersionSize, "VST 3.8.1");
    return info;
}

}  // namespace

IPluginFactory* bundleFactory(const BundleRow& row, CPluginFactory::CreateFunc createProcessor,
                              CPluginFactory::CreateFunc createController) {
    static const PFactoryInfo factoryInfo{"Orvelle Media", "https://www.orvellemedia.com", "",
                                          PFactoryInfo::kUnicode};
    // A later call only raises the count of the existing factory, so each caller releases its own
    // reference; its row and create functions are not used.
    if (gPluginFactory != nullptr) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    gPluginFactory = new CPluginFactory(factoryInfo);
    const PClassInfo2 processor = classInfo(processorUid(row), kVstAudioEffectClass, row.name, kDistributable,
                                            row.subCategories, row.version);
    gPluginFactory->registerClass(&processor, createProcessor, nullptr);
    const PClassInfo2 controller =
        classInfo(controllerUid(row), kVstComponentControllerClass, row.controllerName, 0, "", row.version);
    gPluginFactory->registerClass(&controller, createController, nullptr);
    return gPluginFactory;
}

}  // namespace zantrel
