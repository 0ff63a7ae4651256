// Both halves of a plug-in are connection points: they keep the peer the host
// connected (a proxy, often) until it disconnects, and never keep it alive
// past terminate.

#include <gtest/gtest.h>

#include "platform/vst3/sdk/audioeffect.h"
#include "platform/vst3/sdk/editcontroller.h"

namespace Steinberg::Vst {
namespace {

// A peer that counts its references and the disconnects it receives.
class CountingPeer : public IConnectionPoint {
public:
    // Nulls obj and answers kNoInterface for every id, so a half can reach this peer only through
    // the IConnectionPoint pointer it was handed.
    tresult queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // refs starts at 1 for the test's own reference; addRef and release only count and never
    // delete, since the peer lives in the fixture or on the stack.
    uint32 addRef() override { return ++refs; }
    uint32 release() override { return --refs; }
    tresult connect(IConnectionPoint*) override { return kResultOk; }
    // Records which point called, so the terminate test can check the call came from the half's
    // own connection point.
    tresult disconnect(IConnectionPoint* other) override {
        lastDisconnect = other;
        ++disconnects;
        return kResultOk;
    }
    tresult notify(IMessage*) override { return kResultOk; }

    uint32 refs = 1;
    int disconnects = 0;
    IConnectionPoint* lastDisconnect = nullptr;
};

// Runs each test once for AudioEffect and once for EditController; the half is created with one
// reference, which TearDown expects to be the last.
template <typename Half>
class PeerConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(half->initialize(nullptr), kResultOk); }
    void TearDown() override {
        half->terminate();
        EXPECT_EQ(half->release(), 0u);
        // Back at 1 means the half released the reference it took in connect, whether through
        // disconnect or terminate.
        EXPECT_EQ(peer.refs, 1u) << "the half still holds its peer";
    }
    // queryInterface adds a reference, released at once so the half's count stays at its creation
    // value for TearDown; the raw pointer stays valid while half lives.
    IConnectionPoint* point() {
        void* obj = nullptr;
        EXPECT_EQ(half->queryInterface(IConnectionPoint::iid.bytes, &obj), kResultOk);
        auto* p = static_cast<IConnectionPoint*>(obj);
        p->release();
        return p;
    }
    Half* half = new Half;
    CountingPeer peer;
};

using Halves = ::testing::Types<AudioEffect, EditController>;
TYPED_TEST_SUITE(PeerConnectionTest, Halves);

TYPED_TEST(PeerConnectionTest, HoldsOnePeerUntilItIsDisconnected) {
    IConnectionPoint* point = this->point();
    CountingPeer other;
    // A null peer is an invalid argument, not merely refused.
    EXPECT_EQ(point->connect(nullptr), kInvalidArgument);
    ASSERT_EQ(point->connect(&this->peer), kResultOk);
    EXPECT_EQ(this->peer.refs, 2u);
    EXPECT_EQ(this->half->getPeer(), &this->peer);
    // Only one peer is held at a time: a second connect fails and takes no reference on other.
    EXPECT_EQ(point->connect(&other), kResultFalse) << "a second peer while one is held";
    EXPECT_EQ(point->disconnect(&other), kResultFalse) << "a peer never connected";
    EXPECT_EQ(point->disconnect(nullptr), kResultFalse);
    EXPECT_EQ(this->peer.refs, 2u);

    ASSERT_EQ(point->disconnect(&this->peer), kResultOk);
    EXPECT_EQ(this->peer.refs, 1u);
    EXPECT_EQ(this->half->getPeer(), nullptr);
    EXPECT_EQ(this->peer.disconnects, 0) << "the host's disconnect is not echoed back";
    EXPECT_EQ(point->connect(&other), kResultOk) << "free again after disconnect";
    EXPECT_EQ(point->disconnect(&other), kResultOk);
    EXPECT_EQ(other.refs, 1u);
}

TYPED_TEST(PeerConnectionTest, TerminateLetsGoOfAPeerTheHostLeftConnected) {
    IConnectionPoint* point = this->point();
    ASSERT_EQ(point->connect(&this->peer), kResultOk);
    // Terminating with a peer still connected must release it and call its disconnect with the
    // half's own point.
    this->half->terminate();
    EXPECT_EQ(this->peer.refs, 1u);
    EXPECT_EQ(this->peer.disconnects, 1);
    EXPECT_EQ(this->peer.lastDisconnect, point);
    // Re-initialised so TearDown's terminate and release run on an initialised half as in every
    // other test.
    ASSERT_EQ(this->half->initialize(nullptr), kResultOk);
}

TYPED_TEST(PeerConnectionTest, TakesNoMessages) {
    // Even a null message is answered kInvalidArgument rather than ignored.
    EXPECT_EQ(this->point()->notify(nullptr), kInvalidArgument);
}

}  // namespace
}  // namespace Steinberg::Vst
