/*
 * Passes messages from a source half to a destination half while holding a reference to both.
 * connect joins the source to the proxy, notify forwards each message to the destination and
 * counts it, and disconnect lets go of both halves.
 */
#include "host/connection_proxy.h"

#include <utility>

namespace zantrel::host {

using namespace Steinberg::Vst;

ConnectionProxy::ConnectionProxy(IConnectionPoint* source) : source_(Ref<IConnectionPoint>::share(source)) {}

tresult ConnectionProxy::connect(IConnectionPoint* other) {
    if (other == nullptr || !source_) return kInvalidArgument;
    // Only one destination at a time: a second connect is refused and the first stays in place.
    if (destination_) return kResultFalse;
    destination_ = Ref<IConnectionPoint>::share(other);
    // The destination is set before the source is asked, so a message the source sends during its
    // own connect already reaches it; on refusal the proxy is left unconnected.
    if (source_->connect(this) != kResultOk) {
        destination_.reset();
        return kResultFalse;
    }
    return kResultOk;
}

tresult ConnectionProxy::disconnect(IConnectionPoint* other) {
    if (!destination_ || (other != destination_.get() && other != source_.get())) return kResultFalse;
    // Held while the source answers: its disconnect may drop the last other reference to us.
    Ref<ConnectionProxy> self = Ref<ConnectionProxy>::share(this);
    Ref<IConnectionPoint> destination = std::exchange(destination_, {});
    Ref<IConnectionPoint> source = std::exchange(source_, {});
    // When the source itself called, it is already letting go, so it is not told again.
    if (other != source.get()) source->disconnect(this);
    return kResultOk;
}

tresult ConnectionProxy::notify(IMessage* message) {
    if (message == nullptr) return kInvalidArgument;
    if (!destination_) return kResultFalse;
    ++messages_;
    return destination_->notify(message);
}

}  // namespace zantrel::host
