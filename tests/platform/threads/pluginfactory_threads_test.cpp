// The module's shared factory when hosts call from several threads: a
// factory whose last reference is being dropped is never handed out again,
// and the host context can be set from any thread. Also run under
// ThreadSanitizer (label "threads").

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/vst3/sdk/pluginfactory.h"

namespace Steinberg {
namespace {

const PFactoryInfo kVendor{"Test Vendor", "https://example.org", "", PFactoryInfo::kUnicode};

std::atomic<int> builds{0};

CPluginFactory* buildPlain() {
    builds.fetch_add(1);
    return new CPluginFactory(kVendor);
}

// Holds its destruction open until the test lets it go, so the test can ask
// for the module's factory while the last reference of this one is dropped.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool dying = false;
    bool go = false;
};
Gate gate;

class DyingFactory : public CPluginFactory {
public:
    DyingFactory() : CPluginFactory(kVendor) {}
    ~DyingFactory() override {
        std::unique_lock<std::mutex> hold(gate.lock);
        gate.dying = true;
        gate.changed.notify_all();
        gate.changed.wait(hold, [] { return gate.go; });
    }
};

CPluginFactory* buildDying() { return new DyingFactory; }

TEST(SharedFactory, LaterCallsShareTheLivingFactoryUntilItsLastRelease) {
    builds = 0;
    IPluginFactory* first = sharePluginFactory(buildPlain);
    IPluginFactory* second = sharePluginFactory(buildPlain);
    EXPECT_EQ(first, second);
    EXPECT_EQ(builds.load(), 1);
    EXPECT_EQ(second->release(), 1u);
    EXPECT_EQ(first->release(), 0u);
    EXPECT_EQ(gPluginFactory, nullptr);
    IPluginFactory* third = sharePluginFactory(buildPlain);
    EXPECT_EQ(builds.load(), 2);
    EXPECT_EQ(third->release(), 0u);
}

// Before the lock, the second call found the dying factory still named in
// gPluginFactory and added a reference to memory about to be freed.
TEST(SharedFactory, AFactoryOnItsWayOutIsNeverHandedOut) {
    IPluginFactory* dying = sharePluginFactory(buildDying);
    std::thread releaser([dying] { dying->release(); });
    {
        std::unique_lock<std::mutex> hold(gate.lock);
        gate.changed.wait(hold, [] { return gate.dying; });
    }
    IPluginFactory* fresh = sharePluginFactory(buildPlain);
    EXPECT_NE(fresh, dying);
    EXPECT_EQ(fresh->addRef(), 2u);  // its own first reference and this probe
    fresh->release();
    {
        std::lock_guard<std::mutex> hold(gate.lock);
        gate.go = true;
    }
    gate.changed.notify_all();
    releaser.join();
    EXPECT_EQ(gPluginFactory, fresh);  // the old factory's end did not clear its successor
    EXPECT_EQ(fresh->release(), 0u);
    EXPECT_EQ(gPluginFactory, nullptr);
}

// Many threads ask, query and release at once: one factory at a time, every
// reference accounted for.
TEST(SharedFactory, ParallelCallersBalanceTheirReferences) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 2000;
    auto* context = new CPluginFactory(kVendor);  // any object serves as a host context
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                IPluginFactory* factory = sharePluginFactory(buildPlain);
                PFactoryInfo info{};
                if (factory->getFactoryInfo(&info) != kResultOk || factory->countClasses() != 0) wrong.fetch_add(1);
                auto* three = static_cast<CPluginFactory*>(factory);
                three->setHostContext(i % 2 == 0 ? context : nullptr);
                three->setHostContext(nullptr);
                factory->release();
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(gPluginFactory, nullptr);
    EXPECT_EQ(context->release(), 0u);  // no factory kept a reference to it
}

}  // namespace
}  // namespace Steinberg
