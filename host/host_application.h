#pragma once
// The context the host gives to initialize(): names the host and makes no
// objects for the plug-in.

#include "host/ref.h"
#include "platform/vst3/abi/controller.h"

namespace zantrel::host {

inline constexpr const char* kHostName = "Zantrel Host";

class HostApplication : public RefCounted<Vst::IHostApplication> {
public:
    // The one context of this process, never freed: plug-ins may keep a
    // reference past terminate (some third-party ones do), as they can in
    // hosts whose context lives as long as the program. Tests compare its
    // refCount() before and after a plug-in's life to catch such holds.
    static HostApplication* shared();

    tresult getName(Vst::String128 name) override;
    // Refuses every class: this host offers no messages or attribute lists.
    tresult createInstance(TUID cid, TUID iid, void** obj) override;
};

}  // namespace zantrel::host
