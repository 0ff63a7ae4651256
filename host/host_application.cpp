/*
 * Provides the process-wide host context: a singleton that reports the host's name and creates no
 * objects.
 */
#include "host/host_application.h"

#include "host/text.h"

namespace zantrel::host {

HostApplication* HostApplication::shared() {
    // Created on first call and never deleted, so references that plug-ins keep stay valid until
    // the process exits.
    static HostApplication* const host = new HostApplication;
    return host;
}

tresult HostApplication::getName(Vst::String128 name) {
    if (name == nullptr) return kInvalidArgument;
    // The name is written into the caller's 128-unit UTF-16 buffer.
    copyToUtf16(kHostName, name, 128);
    return kResultOk;
}

tresult HostApplication::createInstance(TUID, TUID, void** obj) {
    // obj is cleared so the caller never reads a stale pointer.
    if (obj != nullptr) *obj = nullptr;
    return kResultFalse;
}

}  // namespace zantrel::host
