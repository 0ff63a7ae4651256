// The proxy between the two halves: messages pass through it, and after the
// host's disconnect neither half nor the proxy holds anything.

#include "host/connection_proxy.h"

#include <gtest/gtest.h>

namespace zantrel::host {
namespace {

using namespace Steinberg::Vst;

// One plug-in half: keeps its peer like our platform layer does.
class Half : public RefCounted<IConnectionPoint> {
public:
    // Refuses a second connect while a peer is held, and any connect while refuseConnect is set;
    // otherwise it keeps a counted reference to the peer.
    tresult connect(IConnectionPoint* other) override {
        if (peer || refuseConnect) return kResultFalse;
        peer = Ref<IConnectionPoint>::share(other);
        return kResultOk;
    }
    tresult disconnect(IConnectionPoint* other) override {
        // Only the peer it holds may disconnect it; any other pointer gets kResultFalse.
        if (other != peer.get()) return kResultFalse;
        peer.reset();
        return kResultOk;
    }
    tresult notify(IMessage* message) override {
        // Keeps the raw pointer without a reference, so the test compares identity only.
        received = message;
        return kResultOk;
    }
    Ref<IConnectionPoint> peer;
    IMessage* received = nullptr;
    bool refuseConnect = false;
};

struct Pair {
    Ref<Half> processor = make<Half>();
    Ref<Half> controller = make<Half>();
    // A proxy is constructed with its source half, which it holds from the start, and is connected
    // later to its destination; toController is the processor's peer and carries messages to the
    // controller.
    Ref<ConnectionProxy> toController = make<ConnectionProxy>(processor.get());
    Ref<ConnectionProxy> toProcessor = make<ConnectionProxy>(controller.get());

    void connect() {
        // Connecting a proxy to its destination also connects its source half to the proxy, as the
        // peer checks in the first test show.
        ASSERT_EQ(toController->connect(controller.get()), kResultOk);
        ASSERT_EQ(toProcessor->connect(processor.get()), kResultOk);
    }
    // As a host must: connected halves and proxies hold each other until closed.
    ~Pair() {
        // Runs even when an ASSERT has returned from the test early, breaking the reference cycle
        // between the halves and the proxies.
        toController->close();
        toProcessor->close();
    }
};

TEST(ConnectionProxy, EachHalfHoldsOnlyItsProxyAndMessagesCrossOver) {
    Pair pair;
    pair.connect();
    EXPECT_EQ(pair.processor->peer.get(), pair.toController.get());
    EXPECT_EQ(pair.controller->peer.get(), pair.toProcessor.get());

    auto* message = reinterpret_cast<IMessage*>(&pair);  // passed on, never touched
    EXPECT_EQ(pair.processor->peer->notify(message), kResultOk);
    EXPECT_EQ(pair.controller->received, message);
    // The sending half does not get its own message back.
    EXPECT_EQ(pair.processor->received, nullptr);
    EXPECT_EQ(pair.toController->messagesPassed(), 1);
    // A null message gives kInvalidArgument even on a connected proxy.
    EXPECT_EQ(pair.toController->notify(nullptr), kInvalidArgument);
    EXPECT_EQ(pair.toController->connect(pair.controller.get()), kResultFalse) << "already connected";
}

TEST(ConnectionProxy, CloseLeavesEveryObjectWithOnlyItsOwnersReference) {
    Pair pair;
    pair.connect();
    pair.toController->close();
    pair.toProcessor->close();
    EXPECT_FALSE(pair.toController->connected());
    EXPECT_EQ(pair.processor->peer.get(), nullptr);
    EXPECT_EQ(pair.controller->peer.get(), nullptr);
    // After both closes each object is held only by its Ref in Pair, so every count is 1.
    for (uint32 refs : {pair.processor->refCount(), pair.controller->refCount(), pair.toController->refCount(),
                        pair.toProcessor->refCount()}) {
        EXPECT_EQ(refs, 1u);
    }
    // A closed proxy answers kResultFalse instead of forwarding.
    EXPECT_EQ(pair.toController->notify(reinterpret_cast<IMessage*>(&pair)), kResultFalse) << "closed";
}

TEST(ConnectionProxy, AHalfLettingGoClosesItsProxy) {
    Pair pair;
    pair.connect();
    Ref<IConnectionPoint> proxy = pair.processor->peer;
    // The processor drops its peer by itself; the local Ref keeps toController alive for the
    // disconnect call.
    pair.processor->peer.reset();
    EXPECT_EQ(proxy->disconnect(pair.processor.get()), kResultOk);
    EXPECT_FALSE(pair.toController->connected());
    proxy.reset();
    EXPECT_EQ(pair.toController->refCount(), 1u);
    // 2 = Pair's Ref plus toProcessor, which holds the processor as its destination.
    EXPECT_EQ(pair.processor->refCount(), 2u) << "still the other proxy's destination until it closes";
    pair.toProcessor->close();
    EXPECT_EQ(pair.processor->refCount(), 1u);
    EXPECT_EQ(pair.controller->refCount(), 1u);
}

TEST(ConnectionProxy, ARefusedConnectHoldsNothing) {
    Pair pair;
    pair.processor->refuseConnect = true;
    EXPECT_EQ(pair.toController->connect(pair.controller.get()), kResultFalse);
    EXPECT_FALSE(pair.toController->connected());
    // 2 = Pair's Ref plus toProcessor holding it as its source; the refused connect left no extra
    // reference behind.
    EXPECT_EQ(pair.controller->refCount(), 2u) << "only as the other proxy's source";
    EXPECT_EQ(pair.toController->refCount(), 1u);
    // A null destination gives kInvalidArgument.
    EXPECT_EQ(pair.toController->connect(nullptr), kInvalidArgument);
}

}  // namespace
}  // namespace zantrel::host
