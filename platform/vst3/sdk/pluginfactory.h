#pragma once
// The plug-in factory a bundle hands to the host: the vendor's record and the
// registered classes with their create functions.

#include <mutex>
#include <vector>

#include "platform/vst3/abi/factory.h"
#include "platform/vst3/sdk/funknown_impl.h"

namespace Steinberg {

class CPluginFactory : public IPluginFactory3 {
public:
    using CreateFunc = FUnknown* (*)(void* context);

    explicit CPluginFactory(const PFactoryInfo& info);
    virtual ~CPluginFactory();
    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    // False (nothing registered) for a null record or create function.
    bool registerClass(const PClassInfo2* info, CreateFunc createFunc, void* context = nullptr);
    bool isClassRegistered(const TUID cid) const;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    tresult getFactoryInfo(PFactoryInfo* info) override;
    int32 countClasses() override;
    tresult getClassInfo(int32 index, PClassInfo* info) override;
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override;
    tresult getClassInfo2(int32 index, PClassInfo2* info) override;
    tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    tresult setHostContext(FUnknown* context) override;

private:
    friend IPluginFactory* sharePluginFactory(CPluginFactory* (*build)());

    struct ClassEntry {
        PClassInfo2 info;
        CreateFunc createFunc;
        void* context;
    };

    const ClassEntry* entryAt(int32 index) const;

    RefCount refCount;
    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
    std::mutex hostContextLock;  // hosts scanning in parallel set it from several threads
    IPtr<FUnknown> hostContext;
};

// The module's one factory while a host holds it; cleared by its destructor.
// Read and written only under the lock that sharePluginFactory takes.
extern CPluginFactory* gPluginFactory;

// What a bundle's GetPluginFactory returns: the living factory with one more
// reference, or, when there is none, a new one from `build` (its first
// reference is the caller's). Hosts that scan in parallel call this from
// several threads, and one may drop the last reference while another asks:
// the lookup, the new reference and the destructor's clearing of
// gPluginFactory happen under one lock, and a factory whose count reached
// zero is never handed out again. `build` runs under that lock, so it must
// not release a factory.
IPluginFactory* sharePluginFactory(CPluginFactory* (*build)());

}  // namespace Steinberg
