/*
 * Checks the host-side context object: it reports its name, refuses to create objects, answers as
 * a host application but not as a component handler, and hands out one shared instance whose
 * reference count follows its holders.
 */
#include "host/host_application.h"

#include <gtest/gtest.h>

#include "host/text.h"

namespace zantrel::host {
namespace {

TEST(HostApplication, NamesItselfAndMakesNothing) {
    auto host = make<HostApplication>();
    Vst::String128 name{};
    ASSERT_EQ(host->getName(name), kResultOk);
    EXPECT_EQ(fromUtf16(name, 128), "Zantrel Host");

    TUID cid{}, iid{};
    std::memcpy(iid, Vst::IMessage::iid.bytes, 16);
    std::memcpy(cid, Vst::IMessage::iid.bytes, 16);
    // Preset to a non-null value so the test can see that a refused createInstance clears it.
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_NE(host->createInstance(cid, iid, &obj), kResultOk);
    EXPECT_EQ(obj, nullptr);

    auto asHost = queryAs<Vst::IHostApplication>(host.get());
    EXPECT_TRUE(asHost);
    EXPECT_FALSE(queryAs<Vst::IComponentHandler>(host.get()));
}

}  // namespace
}  // namespace zantrel::host

namespace zantrel::host {
namespace {

TEST(HostApplication, OneSharedContextOutlivesEveryHolder) {
    // shared() must return the same pointer on each call, and a Ref taken from it adds one
    // reference that goes away at the closing brace.
    HostApplication* host = HostApplication::shared();
    EXPECT_EQ(HostApplication::shared(), host);
    const uint32 before = host->refCount();
    {
        auto held = Ref<HostApplication>::share(host);
        EXPECT_EQ(host->refCount(), before + 1);
    }
    EXPECT_EQ(host->refCount(), before);
}

}  // namespace
}  // namespace zantrel::host
