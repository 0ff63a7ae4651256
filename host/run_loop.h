#pragma once
// The run loop a Linux host hands to plug-in editors: timers and
// file-descriptor handlers, run on the host's own thread one tick at a time.
// A tick calls the handlers of the descriptors that are readable (without
// waiting) and every timer whose interval has passed since it last fired
// (or every timer, in the tests' step mode, so a tick count means the same
// on any machine). Handlers may register or unregister from inside a call.

#include <chrono>
#include <vector>

#include "host/ref.h"
#include "platform/vst3/abi/controller.h"

namespace zantrel::host {

class RunLoop : public RefCounted<Linux::IRunLoop> {
public:
    // A second registration of the same descriptor, a null handler and a
    // zero interval are refused, as common hosts do.
    tresult registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override;
    tresult unregisterEventHandler(Linux::IEventHandler* handler) override;
    tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override;
    tresult unregisterTimer(Linux::ITimerHandler* handler) override;

    // One round; in step mode every timer fires each tick.
    void tick();
    void setStepMode(bool everyTick) { stepMode = everyTick; }
    // As a host whose descriptor notifications never arrive (some do not):
    // registrations are taken, but only timers fire.
    void setDescriptorsSilent(bool silent) { descriptorsSilent = silent; }
    size_t timerCount() const { return timers.size(); }
    size_t handlerCount() const { return handlers.size(); }

private:
    struct Timer {
        Ref<Linux::ITimerHandler> handler;
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point last;
    };
    struct Handler {
        Ref<Linux::IEventHandler> handler;
        Linux::FileDescriptor fd;
    };
    std::vector<Timer> timers;
    std::vector<Handler> handlers;
    bool stepMode = true;
    bool descriptorsSilent = false;
};

}  // namespace zantrel::host
