/*
 * Keeps one shared factory per module and answers the host's questions about the classes
 * registered on it. sharePluginFactory and the destructor both work under factoryLock, so the
 * global pointer is cleared or replaced consistently while hosts fetch and release the factory
 * from several threads. Class records are stored by value in registration order. The index the
 * host passes is that order, and createInstance finds a class by comparing its 16-byte ID.
 */
#include "platform/vst3/sdk/pluginfactory.h"

#include <cstring>

#include "platform/vst3/sdk/ustring.h"

namespace Steinberg {

CPluginFactory* gPluginFactory = nullptr;

namespace {
// A function-local static, so the lock exists on first use whatever order static objects are built
// in.
std::mutex& factoryLock() {
    static std::mutex lock;
    return lock;
}
}  // namespace

IPluginFactory* sharePluginFactory(CPluginFactory* (*build)()) {
    const std::lock_guard<std::mutex> guard(factoryLock());
    // incrementIfHeld fails once the count has reached 0. The pointer still set then belongs to a
    // factory being destroyed. Overwriting it here means that destructor finds gPluginFactory !=
    // this and leaves the new factory in place.
    if (gPluginFactory != nullptr && gPluginFactory->refCount.incrementIfHeld()) return gPluginFactory;
    // None, or one whose last reference is gone and whose destructor waits for
    // this lock: either way a new factory takes its place.
    gPluginFactory = build != nullptr ? build() : nullptr;
    return gPluginFactory;
}

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

// Runs before the memory goes, and waits for a sharePluginFactory that may be
// looking at this factory's count.
CPluginFactory::~CPluginFactory() {
    const std::lock_guard<std::mutex> guard(factoryLock());
    if (gPluginFactory == this) {
        gPluginFactory = nullptr;
    }
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunc createFunc, void* context) {
    if (info == nullptr || createFunc == nullptr) {
        return false;
    }
    classes.push_back({*info, createFunc, context});
    return true;
}

bool CPluginFactory::isClassRegistered(const TUID cid) const {
    for (const ClassEntry& entry : classes) {
        if (std::memcmp(entry.info.cid, cid, sizeof(TUID)) == 0) return true;
    }
    return false;
}

tresult CPluginFactory::queryInterface(const TUID iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    // Each offer adds a reference only when its IID matches, so at most one of these adds one.
    if (offerInterface<IPluginFactory3>(this, iid, obj) || offerInterface<IPluginFactory2>(this, iid, obj) ||
        offerInterface<IPluginFactory>(this, iid, obj) || offerInterface<FUnknown>(this, iid, obj)) {
        return kResultOk;
    }
    return noInterface(obj);
}

uint32 CPluginFactory::addRef() { return refCount.increment(); }

uint32 CPluginFactory::release() { return releaseObject(this, refCount); }

tresult CPluginFactory::getFactoryInfo(PFactoryInfo* info) {
    if (info == nullptr) return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32 CPluginFactory::countClasses() { return static_cast<int32>(classes.size()); }

const CPluginFactory::ClassEntry* CPluginFactory::entryAt(int32 index) const {
    // An index outside 0..count-1 gives null, which the getClassInfo calls turn into
    // kInvalidArgument.
    if (index < 0 || index >= static_cast<int32>(classes.size())) return nullptr;
    return &classes[static_cast<size_t>(index)];
}

tresult CPluginFactory::getClassInfo(int32 index, PClassInfo* info) {
    const ClassEntry* entry = entryAt(index);
    if (info == nullptr || entry == nullptr) return kInvalidArgument;
    // Copies only the fields the older record has, one by one, from the stored PClassInfo2.
    std::memcpy(info->cid, entry->info.cid, sizeof(TUID));
    info->cardinality = entry->info.cardinality;
    std::memcpy(info->category, entry->info.category, sizeof info->category);
    std::memcpy(info->name, entry->info.name, sizeof info->name);
    return kResultOk;
}

tresult CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
    const ClassEntry* entry = entryAt(index);
    if (info == nullptr || entry == nullptr) return kInvalidArgument;
    *info = entry->info;
    return kResultOk;
}

tresult CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
    const ClassEntry* entry = entryAt(index);
    if (info == nullptr || entry == nullptr) return kInvalidArgument;
    const PClassInfo2& from = entry->info;
    std::memcpy(info->cid, from.cid, sizeof(TUID));
    info->cardinality = from.cardinality;
    std::memcpy(info->category, from.category, sizeof info->category);
    // The 8-bit texts are widened to UTF-16 using the sizes PClassInfoW declares, truncated and
    // zero-padded as widenString does.
    widenString(info->name, PClassInfoW::kNameSize, from.name);
    info->classFlags = from.classFlags;
    std::memcpy(info->subCategories, from.subCategories, sizeof info->subCategories);
    widenString(info->vendor, PClassInfoW::kVendorSize, from.vendor);
    widenString(info->version, PClassInfoW::kVersionSize, from.version);
    widenString(info->sdkVersion, PClassInfoW::kVersionSize, from.sdkVersion);
    return kResultOk;
}

tresult CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || iid == nullptr) return kInvalidArgument;
    for (const ClassEntry& entry : classes) {
        if (std::memcmp(entry.info.cid, cid, sizeof(TUID)) != 0) continue;
        FUnknown* instance = entry.createFunc(entry.context);
        if (instance == nullptr) return kOutOfMemory;
        // The creation reference is dropped once the caller holds its own.
        const tresult result = instance->queryInterface(iid, obj);
        // For an object whose count starts at 1, queryInterface raises it to 2 and this release
        // leaves 1, owned by the caller. If the IID was refused, the count drops to 0 instead.
        instance->release();
        if (result != kResultOk || *obj == nullptr) {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    // Only the first entry with a matching ID is used; an unknown ID also gives kNoInterface.
    return kNoInterface;
}

tresult CPluginFactory::setHostContext(FUnknown* context) {
    // The new reference is taken before locking. The swap moves the old context into previous,
    // whose destructor releases it after the guard's scope has closed.
    IPtr<FUnknown> previous(context);
    {
        const std::lock_guard<std::mutex> guard(hostContextLock);
        std::swap(hostContext, previous);
    }
    return kResultOk;  // the context replaced is released outside the lock
}

}  // namespace Steinberg
