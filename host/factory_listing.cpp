/*
 * Builds a FactoryListing by asking the factory about each class through the richest interface it
 * answers. The Unicode record comes first, then the extended 8-bit one, then the plain one copied
 * into the extended layout. Text fields come from whichever record wins, and a class that answers
 * none is skipped.
 */
#include "host/factory_listing.h"

#include <cstring>

#include "host/ref.h"
#include "host/text.h"

namespace zantrel::host {

namespace {

// These overloads let readRecord choose 8-bit or UTF-16 conversion from the field's type.
std::string text(const char* field, int capacity) { return fromField(field, capacity); }
std::string text(const char16* field, int capacity) { return fromUtf16(field, capacity); }

// Fills the entry from either record; they differ only in the width of
// their text fields.
template <typename Record>
void readRecord(ClassEntry& e, const Record& r) {
    std::memcpy(e.cid, r.cid, 16);
    e.cardinality = r.cardinality;
    e.category = text(r.category, Record::kCategorySize);
    e.name = text(r.name, Record::kNameSize);
    e.classFlags = r.classFlags;
    e.subCategories = text(r.subCategories, Record::kSubCategoriesSize);
    e.vendor = text(r.vendor, Record::kVendorSize);
    e.version = text(r.version, Record::kVersionSize);
    e.sdkVersion = text(r.sdkVersion, Record::kVersionSize);
}

}  // namespace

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
    // On failure the factory info is zeroed, so vendor() reads empty rather than whatever the call
    // left behind.
    if (factory->getFactoryInfo(&listing.factory) != kResultOk) std::memset(&listing.factory, 0, sizeof listing.factory);
    // Either query may come back empty; that interface is then not asked below.
    auto factory2 = queryAs<IPluginFactory2>(factory);
    auto factory3 = queryAs<IPluginFactory3>(factory);

    const int32 count = factory->countClasses();
    for (int32 i = 0; i < count; ++i) {
        ClassEntry e;
        // The Unicode record is asked for even when an 8-bit one also answers; both views are
        // kept.
        if (factory3 && factory3->getClassInfoUnicode(i, &e.infoW) == kResultOk) e.hasInfoW = true;
        if (factory2 && factory2->getClassInfo2(i, &e.info) == kResultOk) {
            e.hasInfo = true;
            e.source = 2;
        } else {
            // Only the fields PClassInfo has are copied; the extended ones stay zeroed.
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
            // source names the record the text is read from, so 3 replaces whichever 8-bit record
            // answered.
            e.source = 3;
            readRecord(e, e.infoW);
        } else if (e.hasInfo) {
            readRecord(e, e.info);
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
