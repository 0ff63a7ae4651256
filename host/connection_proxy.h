#pragma once
// The go-between hosts put between a processor and its controller: each half
// is connected to a proxy that passes its messages to the other half, so no
// half ever holds the other directly. A proxy holds both halves while
// connected; disconnect() breaks that hold, and the host must call it before
// releasing either half.

#include "host/ref.h"
#include "platform/vst3/abi/controller.h"

namespace zantrel::host {

class ConnectionProxy : public RefCounted<Vst::IConnectionPoint> {
public:
    explicit ConnectionProxy(Vst::IConnectionPoint* source);

    // Connects the source to this proxy and this proxy to `other`; refused
    // while connected or when the source refuses.
    tresult connect(Vst::IConnectionPoint* other) override;
    // From the host with the destination, or from the source letting go:
    // disconnects the source and drops both halves.
    tresult disconnect(Vst::IConnectionPoint* other) override;
    // Passes a message to the destination; refused when not connected.
    tresult notify(Vst::IMessage* message) override;

    // The host's disconnect: as disconnect() with the destination.
    void close() {
        if (destination_) disconnect(destination_.get());
    }
    bool connected() const { return static_cast<bool>(destination_); }
    int messagesPassed() const { return messages_; }

private:
    Ref<Vst::IConnectionPoint> source_;
    Ref<Vst::IConnectionPoint> destination_;
    int messages_ = 0;
};

}  // namespace zantrel::host
