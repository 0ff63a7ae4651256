#pragma once
// A plug-in's controller in the test process, for driving its editor and
// views offscreen: a test may force what the controller reports for a
// parameter, any number at all, as a careless host could leave it; and a
// host's component handler records the edits the views send.

#include <map>

#include "host/component_handler.h"
#include "host/ref.h"
#include "platform/vst3/sdk/editcontroller.h"

namespace zantrel::test {

template <typename Controller>
class ForcingController : public Controller {
public:
    using Controller::Controller;

    // getParamNormalized answers `value` for `id` until the next setParamNormalized of it.
    void force(Steinberg::Vst::ParamID id, double value) { forced[id] = value; }
    Steinberg::Vst::ParamValue getParamNormalized(Steinberg::Vst::ParamID id) override {
        const auto it = forced.find(id);
        return it != forced.end() ? it->second : Controller::getParamNormalized(id);
    }
    Steinberg::tresult setParamNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override {
        forced.erase(id);
        return Controller::setParamNormalized(id, value);
    }

private:
    std::map<Steinberg::Vst::ParamID, double> forced;
};

// A test controller (made by Controller::create(), initialised and owned
// through its reference count) with a handler that records its edits.
template <typename Controller>
struct ViewHost {
    ViewHost() : controller(Controller::create()), handler(host::make<host::ComponentHandler>()) {
        controller->setComponentHandler(handler.get());
    }
    ~ViewHost() {
        controller->terminate();
        controller->release();
    }
    ViewHost(const ViewHost&) = delete;
    ViewHost& operator=(const ViewHost&) = delete;

    Controller* controller;
    host::Ref<host::ComponentHandler> handler;
};

}  // namespace zantrel::test
