#pragma once
// Base of every edit controller: the parameter container, the host's
// component handler and the edit sequence forwarded to it.

#include "platform/vst3/abi/controller.h"
#include "platform/vst3/sdk/funknown_impl.h"
#include "platform/vst3/sdk/peer_connection.h"
#include "platform/vst3/sdk/vstparameters.h"

namespace Steinberg::Vst {

class EditController : public IEditController, public IEditController2, public IConnectionPoint {
public:
    EditController();
    virtual ~EditController();
    EditController(const EditController&) = delete;
    EditController& operator=(const EditController&) = delete;

    // FUnknown
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    // IPluginBase: a second initialize without terminate is refused;
    // terminate drops the parameters, the handler and a peer the host left
    // connected.
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;

    // IEditController
    tresult setComponentState(IBStream* state) override;  // kNotImplemented
    tresult setState(IBStream* state) override;           // no state of its own: kResultOk
    tresult getState(IBStream* state) override;           // writes nothing: kResultOk
    int32 getParameterCount() override;
    tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
    tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
    ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue getParamNormalized(ParamID id) override;
    tresult setParamNormalized(ParamID id, ParamValue value) override;
    tresult setComponentHandler(IComponentHandler* handler) override;
    IPlugView* createView(FIDString name) override;

    // IEditController2
    tresult setKnobMode(KnobMode mode) override;
    tresult openHelp(TBool onlyCheck) override;
    tresult openAboutBox(TBool onlyCheck) override;

    // IConnectionPoint: keeps the peer until disconnect; takes no messages.
    tresult connect(IConnectionPoint* other) override;
    tresult disconnect(IConnectionPoint* other) override;
    tresult notify(IMessage* message) override;
    IConnectionPoint* getPeer() const { return peer.get(); }

    // Edit sequence toward the host; kResultFalse without a handler.
    tresult beginEdit(ParamID id);
    tresult performEdit(ParamID id, ParamValue valueNormalized);
    tresult endEdit(ParamID id);
    tresult restartComponent(int32 flags);

    Parameter* getParameterObject(ParamID id) const { return parameters.getParameter(id); }
    IComponentHandler* getComponentHandler() const { return componentHandler.get(); }
    FUnknown* getHostContext() const { return hostContext.get(); }
    KnobMode getKnobMode() const { return knobMode; }

protected:
    ParameterContainer parameters;

private:
    RefCount refCount;
    IPtr<FUnknown> hostContext;
    IPtr<IComponentHandler> componentHandler;
    PeerConnection peer;
    KnobMode knobMode = kCircularMode;
    bool initialized = false;
};

}  // namespace Steinberg::Vst
