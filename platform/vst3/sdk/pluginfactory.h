#pragma once
// The plug-in factory a bundle hands to the host: the vendor's record and the
// registered classes with their create functions.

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
    struct ClassEntry {
        PClassInfo2 info;
        CreateFunc createFunc;
        void* context;
    };

    const ClassEntry* entryAt(int32 index) const;

    RefCount refCount;
    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
    IPtr<FUnknown> hostContext;
};

// The module's one factory while the host holds it; cleared by its destructor.
extern CPluginFactory* gPluginFactory;

}  // namespace Steinberg
