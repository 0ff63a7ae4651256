/*
 * Keeps the timer and descriptor registrations a Linux plug-in editor makes, each holding a
 * reference until unregistered, and services them from tick(). tick() works from copies of both
 * lists and rechecks the live lists before each call, so callbacks may add or remove registrations
 * mid-tick.
 */
#include "host/run_loop.h"

#include <poll.h>

#include <algorithm>

namespace zantrel::host {

tresult RunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) {
    // Also refused when the same handler is already registered on another descriptor.
    if (handler == nullptr || fd < 0) return kInvalidArgument;
    for (const Handler& h : handlers) {
        if (h.fd == fd || h.handler.get() == handler) return kResultFalse;
    }
    handlers.push_back({Ref<Linux::IEventHandler>::share(handler), fd});
    return kResultOk;
}

tresult RunLoop::unregisterEventHandler(Linux::IEventHandler* handler) {
    const auto it = std::find_if(handlers.begin(), handlers.end(), [&](const Handler& h) { return h.handler.get() == handler; });
    if (it == handlers.end()) return kResultFalse;
    handlers.erase(it);
    return kResultOk;
}

tresult RunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) {
    if (handler == nullptr || milliseconds == 0) return kInvalidArgument;
    for (const Timer& t : timers) {
        if (t.handler.get() == handler) return kResultFalse;
    }
    // The last-fire time starts now, so outside step mode the first call comes a full interval
    // later.
    timers.push_back({Ref<Linux::ITimerHandler>::share(handler), std::chrono::milliseconds(milliseconds),
                      std::chrono::steady_clock::now()});
    return kResultOk;
}

tresult RunLoop::unregisterTimer(Linux::ITimerHandler* handler) {
    const auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler.get() == handler; });
    if (it == timers.end()) return kResultFalse;
    timers.erase(it);
    return kResultOk;
}

void RunLoop::tick() {
    // Copies hold their own references, so a handler that unregisters itself
    // (or another) from inside its call stays alive until the call returns.
    const std::vector<Handler> fdCopy = handlers;
    if (!fdCopy.empty() && !descriptorsSilent) {
        std::vector<pollfd> fds;
        for (const Handler& h : fdCopy) fds.push_back({h.fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), 0) > 0) {
            for (size_t i = 0; i < fds.size(); ++i) {
                // A handler called earlier in this tick may have unregistered this one; it is then
                // skipped.
                const bool stillRegistered = std::any_of(handlers.begin(), handlers.end(), [&](const Handler& h) {
                    return h.handler.get() == fdCopy[i].handler.get();
                });
                if ((fds[i].revents & POLLIN) != 0 && stillRegistered) fdCopy[i].handler->onFDIsSet(fdCopy[i].fd);
            }
        }
    }
    const auto now = std::chrono::steady_clock::now();
    const std::vector<Timer> timerCopy = timers;
    for (const Timer& t : timerCopy) {
        // The live entry is looked up so `last` is stored on the registration, not the copy;
        // timers removed this tick are skipped, and ones added wait for the next tick.
        auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& x) { return x.handler.get() == t.handler.get(); });
        // Example: with a 100 ms interval and 60 ms since the last fire, the timer waits.
        if (it == timers.end() || (!stepMode && now - it->last < it->interval)) continue;
        // Stamped before the call, because onTimer may erase from `timers` and leave `it`
        // dangling.
        it->last = now;
        t.handler->onTimer();
    }
}

}  // namespace zantrel::host
