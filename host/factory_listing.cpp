#include "host/factory_listing.h"

#include <cstring>

#include "host/ref.h"
#include "host/text.h"

namespace zantrel::host {

std::string FactoryListing::vendor() const { return fromField(factory.vendor, PFactoryInfo::kNameSize); }

int FactoryListing::find(const std::string& category) const {
    for (size_t i = 0; i < classes.size(); ++i) {
        if (classes[i].category == category) return static_cast<int>(i);
    }
    return -1;
}

FactoryListing listFactory(IPluginFactory* factory) {
    FactoryListing listing;
    if (factory == nullptr) return listing;
    if (factory->getFactoryInfo(&listing.factory) != kResultOk) std::memset(&listing.factory, 0, sizeof listing.factory);
    auto factory2 = queryAs<IPluginFactory2>(factory);
    auto factory3 = queryAs<IPluginFactory3>(factory);

    const int32 count = factory->countClasses();
    for (int32 i = 0; i < count; ++i) {
        ClassEntry e;
        if (factory3 && factory3->getClassInfoUnicode(i, &e.infoW) == kResultOk) e.hasInfoW = true;
        if (factory2 && factory2->getClassInfo2(i, &e.info) == kResultOk) {
            e.hasInfo = true;
            e.source = 2;
        } else {
            PClassInfo plain{};
            if (factory->getClassInfo(i, &plain) == kResultOk) {
                std::memcpy(e.info.cid, plain.cid, sizeof plain.cid);
                e.info.cardinality = plain.cardinality;
                std::memcpy(e.info.category, plain.category, sizeof plain.category);
                std::memcpy(e.info.name, plain.name, sizeof plain.name);
                e.hasInfo = true;
                e.source = 1;
            }
        }
        if (e.hasInfoW) {
            e.source = 3;
            std::memcpy(e.cid, e.infoW.cid, 16);
            e.cardinality = e.infoW.cardinality;
            e.category = fromField(e.infoW.category, PClassInfoW::kCategorySize);
            e.name = fromUtf16(e.infoW.name, PClassInfoW::kNameSize);
            e.classFlags = e.infoW.classFlags;
            e.subCategories = fromField(e.infoW.subCategories, PClassInfoW::kSubCategoriesSize);
            e.vendor = fromUtf16(e.infoW.vendor, PClassInfoW::kVendorSize);
            e.version = fromUtf16(e.infoW.version, PClassInfoW::kVersionSize);
            e.sdkVersion = fromUtf16(e.infoW.sdkVersion, PClassInfoW::kVersionSize);
        } else if (e.hasInfo) {
            std::memcpy(e.cid, e.info.cid, 16);
            e.cardinality = e.info.cardinality;
            e.category = fromField(e.info.category, PClassInfo2::kCategorySize);
            e.name = fromField(e.info.name, PClassInfo2::kNameSize);
            e.classFlags = e.info.classFlags;
            e.subCategories = fromField(e.info.subCategories, PClassInfo2::kSubCategoriesSize);
            e.vendor = fromField(e.info.vendor, PClassInfo2::kVendorSize);
            e.version = fromField(e.info.version, PClassInfo2::kVersionSize);
            e.sdkVersion = fromField(e.info.sdkVersion, PClassInfo2::kVersionSize);
        } else {
            continue;
        }
        if (e.vendor.empty()) e.vendor = listing.vendor();
        e.cidHex = classIdHex(e.cid);
        listing.classes.push_back(std::move(e));
    }
    return listing;
}

}  // namespace zantrel::host
