#pragma once
// The controller's channel back to the host: records every edit and restart
// request so tests and tools can see what a controller asked for.

#include <vector>

#include "host/ref.h"
#include "platform/vst3/abi/controller.h"

namespace zantrel::host {

class ComponentHandler : public RefCounted<Vst::IComponentHandler> {
public:
    enum class EditKind { begin, perform, end };
    struct Edit {
        EditKind kind;
        Vst::ParamID id;
        Vst::ParamValue value;  // perform only
    };

    tresult beginEdit(Vst::ParamID id) override;
    tresult performEdit(Vst::ParamID id, Vst::ParamValue valueNormalized) override;
    tresult endEdit(Vst::ParamID id) override;
    tresult restartComponent(int32 flags) override;

    const std::vector<Edit>& edits() const { return edits_; }
    const std::vector<int32>& restarts() const { return restarts_; }
    void clear();

private:
    std::vector<Edit> edits_;
    std::vector<int32> restarts_;
};

}  // namespace zantrel::host
