#pragma once
// What a factory says about itself and its classes, read the way hosts do:
// the Unicode records first, then the extended 8-bit ones, then the plain ones.

#include <string>
#include <vector>

#include "platform/vst3/abi/factory.h"

namespace zantrel::host {

struct ClassEntry {
    // Which record answered: 3 = getClassInfoUnicode, 2 = getClassInfo2, 1 = getClassInfo.
    int source = 0;
    // The 8-bit view (from getClassInfo2, or getClassInfo with the extra fields
    // empty); filled whenever the factory answered either.
    Steinberg::PClassInfo2 info{};
    bool hasInfo = false;
    // The UTF-16 view, when the factory offers it.
    Steinberg::PClassInfoW infoW{};
    bool hasInfoW = false;

    // Text fields, from the Unicode record when present; an empty class vendor
    // reads as the factory's vendor.
    std::string name;
    std::string category;
    std::string subCategories;
    std::string vendor;
    std::string version;
    std::string sdkVersion;
    int32_t cardinality = 0;
    uint32_t classFlags = 0;
    char cid[16] = {};
    std::string cidHex;
};

struct FactoryListing {
    Steinberg::PFactoryInfo factory{};
    std::vector<ClassEntry> classes;

    std::string vendor() const;
    // Index of the first class of that category, or -1.
    int find(const std::string& category) const;
};

FactoryListing listFactory(Steinberg::IPluginFactory* factory);

}  // namespace zantrel::host
