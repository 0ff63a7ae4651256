/*
 * Implements the default controller behaviour. Parameter queries and conversions are answered from
 * the ParameterContainer by ID or index, and edits are forwarded to the host's component handler
 * when one is set. Unknown IDs in the conversions pass the value through, and getParamNormalized
 * reports 0.0 for them. The lifecycle mirrors the processor's: one initialize until terminate,
 * which also empties the parameters and drops the handler.
 */
#include "platform/vst3/sdk/editcontroller.h"

#include <cmath>

namespace Steinberg::Vst {

EditController::EditController() = default;
EditController::~EditController() = default;

tresult EditController::queryInterface(const TUID iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    // IPluginBase and FUnknown are offered through IEditController, so both IDs yield the same
    // pointer.
    if (offerInterface<IEditController>(this, iid, obj) || offerInterface<IEditController2>(this, iid, obj) ||
        offerInterface<IConnectionPoint>(this, iid, obj) ||
        offerInterface<IPluginBase, IEditController>(this, iid, obj) ||
        offerInterface<FUnknown, IEditController>(this, iid, obj)) {
        return kResultOk;
    }
    return noInterface(obj);
}

uint32 EditController::addRef() { return refCount.increment(); }

uint32 EditController::release() { return releaseObject(this, refCount); }

tresult EditController::initialize(FUnknown* context) {
    if (initialized) return kResultFalse;
    initialized = true;
    hostContext = context;
    return kResultOk;
}

tresult EditController::terminate() {
    // After terminate the parameter container is empty, so every lookup below fails until
    // parameters are added again.
    peer.drop(this);
    parameters.removeAll();
    componentHandler.reset();
    hostContext.reset();
    initialized = false;
    return kResultOk;
}

tresult EditController::setComponentState(IBStream*) { return kNotImplemented; }
tresult EditController::setState(IBStream*) { return kResultOk; }
tresult EditController::getState(IBStream*) { return kResultOk; }

int32 EditController::getParameterCount() { return parameters.getParameterCount(); }

tresult EditController::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
    const Parameter* parameter = parameters.getParameterByIndex(paramIndex);
    if (parameter == nullptr) return kResultFalse;
    info = parameter->getInfo();
    return kResultOk;
}

tresult EditController::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
    const Parameter* parameter = parameters.getParameter(id);
    // The string check comes before the parameter check, so a null buffer gives kInvalidArgument
    // even for an unknown ID.
    if (string == nullptr) return kInvalidArgument;
    if (parameter == nullptr) return kResultFalse;
    parameter->toString(valueNormalized, string);
    return kResultOk;
}

tresult EditController::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) {
    const Parameter* parameter = parameters.getParameter(id);
    // An unknown ID and a string the parameter cannot parse both give kResultFalse.
    if (parameter == nullptr || !parameter->fromString(string, valueNormalized)) return kResultFalse;
    return kResultOk;
}

ParamValue EditController::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
    const Parameter* parameter = parameters.getParameter(id);
    // An unknown ID returns the value unchanged: 0.25 comes back as 0.25.
    return parameter != nullptr ? parameter->toPlain(valueNormalized) : valueNormalized;
}

ParamValue EditController::plainParamToNormalized(ParamID id, ParamValue plainValue) {
    const Parameter* parameter = parameters.getParameter(id);
    return parameter != nullptr ? parameter->toNormalized(plainValue) : plainValue;
}

ParamValue EditController::getParamNormalized(ParamID id) {
    const Parameter* parameter = parameters.getParameter(id);
    return parameter != nullptr ? parameter->getNormalized() : 0.0;
}

tresult EditController::setParamNormalized(ParamID id, ParamValue value) {
    Parameter* parameter = parameters.getParameter(id);
    // NaN and infinities are refused here; any further range handling is left to
    // Parameter::setNormalized.
    if (parameter == nullptr || !std::isfinite(value)) return kResultFalse;
    parameter->setNormalized(value);
    return kResultOk;
}

tresult EditController::setComponentHandler(IComponentHandler* handler) {
    // The handler held here is what beginEdit, performEdit, endEdit and restartComponent forward
    // to.
    componentHandler = handler;
    return kResultOk;
}

// There is no editor: every view name gets null.
IPlugView* EditController::createView(FIDString) { return nullptr; }

tresult EditController::setKnobMode(KnobMode mode) {
    // Only modes from kCircularMode to kLinearMode inclusive are stored; any other value leaves
    // the current mode in place.
    if (mode < kCircularMode || mode > kLinearMode) return kResultFalse;
    knobMode = mode;
    return kResultOk;
}

// Both report failure whether or not onlyCheck is set.
tresult EditController::openHelp(TBool) { return kResultFalse; }
tresult EditController::openAboutBox(TBool) { return kResultFalse; }

tresult EditController::connect(IConnectionPoint* other) { return peer.connect(other); }
tresult EditController::disconnect(IConnectionPoint* other) { return peer.disconnect(other); }
tresult EditController::notify(IMessage* message) { return message == nullptr ? kInvalidArgument : kResultFalse; }

tresult EditController::beginEdit(ParamID id) {
    // The handler's own result is passed back unchanged.
    return componentHandler ? componentHandler->beginEdit(id) : kResultFalse;
}

tresult EditController::performEdit(ParamID id, ParamValue valueNormalized) {
    return componentHandler ? componentHandler->performEdit(id, valueNormalized) : kResultFalse;
}

tresult EditController::endEdit(ParamID id) {
    return componentHandler ? componentHandler->endEdit(id) : kResultFalse;
}

tresult EditController::restartComponent(int32 flags) {
    return componentHandler ? componentHandler->restartComponent(flags) : kResultFalse;
}

}  // namespace Steinberg::Vst
