// The host's run loop: what it accepts, what a tick calls, and handlers that
// change the loop from inside their own call.

#include "host/run_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

namespace zantrel::host {
namespace {

// Counts its calls and then runs an optional action, which lets a test act on the loop from inside
// onTimer.
class Timer : public RefCounted<Linux::ITimerHandler> {
public:
    void onTimer() override {
        ++calls;
        if (action) action();
    }
    int calls = 0;
    std::function<void()> action;
};

class Reader : public RefCounted<Linux::IEventHandler> {
public:
    // Consumes one byte per call so that a drained pipe stops reading as ready; only a successful
    // one-byte read is counted.
    void onFDIsSet(Linux::FileDescriptor fd) override {
        char byte = 0;
        if (::read(fd, &byte, 1) == 1) ++calls;
    }
    int calls = 0;
};

TEST(RunLoop, RefusesWhatCommonHostsRefuse) {
    auto loop = make<RunLoop>();
    auto timer = make<Timer>();
    auto reader = make<Reader>();
    // An interval of 0 and a null handler are invalid arguments, while registering the same timer
    // a second time only returns kResultFalse.
    EXPECT_EQ(loop->registerTimer(timer.get(), 0), kInvalidArgument);
    EXPECT_EQ(loop->registerTimer(nullptr, 16), kInvalidArgument);
    EXPECT_EQ(loop->registerTimer(timer.get(), 16), kResultOk);
    EXPECT_EQ(loop->registerTimer(timer.get(), 16), kResultFalse) << "twice";
    EXPECT_EQ(loop->registerEventHandler(reader.get(), 5), kResultOk);
    auto other = make<Reader>();
    // A descriptor can be held by one handler at a time, so a different handler cannot take
    // descriptor 5.
    EXPECT_EQ(loop->registerEventHandler(other.get(), 5), kResultFalse) << "the same descriptor twice";
    EXPECT_EQ(loop->registerEventHandler(other.get(), -1), kInvalidArgument);
    // The count is the test's own reference plus the one the loop takes on registration;
    // unregistering gives the loop's reference back.
    EXPECT_EQ(timer->refCount(), 2u) << "held while registered";
    EXPECT_EQ(loop->unregisterTimer(timer.get()), kResultOk);
    EXPECT_EQ(loop->unregisterTimer(timer.get()), kResultFalse);
    EXPECT_EQ(timer->refCount(), 1u);
    EXPECT_EQ(loop->unregisterEventHandler(reader.get()), kResultOk);
    EXPECT_EQ(reader->refCount(), 1u);
}

TEST(RunLoop, ATickCallsReadableHandlersAndEveryTimer) {
    auto loop = make<RunLoop>();
    auto timer = make<Timer>();
    auto reader = make<Reader>();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    loop->registerTimer(timer.get(), 1000);
    loop->registerEventHandler(reader.get(), fds[0]);
    // Until setStepMode(false), a tick fires every timer whatever its interval, which is why the
    // 1000 ms timer fires on the first tick.
    loop->tick();
    EXPECT_EQ(timer->calls, 1);
    // The pipe is still empty, so the reader is not called.
    EXPECT_EQ(reader->calls, 0) << "nothing to read";
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    loop->tick();
    EXPECT_EQ(reader->calls, 1);
    EXPECT_EQ(timer->calls, 2);
    loop->setStepMode(false);
    loop->tick();
    EXPECT_EQ(timer->calls, 2) << "in real time a 1000 ms timer waits";
    loop->unregisterEventHandler(reader.get());
    loop->unregisterTimer(timer.get());
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(RunLoop, HandlersMayUnregisterThemselvesAndOthersInsideACall) {
    auto loop = make<RunLoop>();
    auto first = make<Timer>();
    auto second = make<Timer>();
    loop->registerTimer(first.get(), 16);
    loop->registerTimer(second.get(), 16);
    // A raw pointer is kept because the owning pointer is reset before the tick.
    Timer* raw = first.get();
    first->action = [&] {
        loop->unregisterTimer(raw);
        loop->unregisterTimer(second.get());
    };
    first.reset();  // the loop holds the last reference while it calls
    loop->tick();
    // second is checked for registration when its own turn comes, after first's action has removed
    // it, so it is skipped rather than called.
    EXPECT_EQ(second->calls, 0) << "unregistered before its turn";
    EXPECT_EQ(loop->timerCount(), 0u);
    // The loop released its reference to second when second was unregistered.
    EXPECT_EQ(second->refCount(), 1u);
}

}  // namespace
}  // namespace zantrel::host
