#pragma once
// The peer a plug-in half was connected to through IConnectionPoint. The host
// may hand over a proxy instead of the other half, so the peer is only ever
// used as a connection point. It is held until disconnect, or dropped at
// terminate when a host never disconnects, so no reference outlives the pair.

#include "platform/vst3/abi/controller.h"
#include "platform/vst3/sdk/funknown_impl.h"

namespace Steinberg::Vst {

class PeerConnection {
public:
    // A null peer is refused, and so is a second peer while one is held.
    tresult connect(IConnectionPoint* other) {
        if (other == nullptr) return kInvalidArgument;
        if (peer) return kResultFalse;
        peer = other;
        return kResultOk;
    }
    // Only the peer held can be disconnected.
    tresult disconnect(IConnectionPoint* other) {
        if (other == nullptr || other != peer.get()) return kResultFalse;
        peer.reset();
        return kResultOk;
    }
    // Lets go of a peer the host left connected; `self` tells it we are gone.
    void drop(IConnectionPoint* self) {
        IPtr<IConnectionPoint> held = peer;
        peer.reset();
        if (held) held->disconnect(self);
    }
    IConnectionPoint* get() const { return peer.get(); }

private:
    IPtr<IConnectionPoint> peer;
};

}  // namespace Steinberg::Vst
