/*
 * Records what a controller asks of its host: begin, perform and end edits go into one list in
 * call order, restart flags into another, and every call reports success.
 */
#include "host/component_handler.h"

namespace zantrel::host {

tresult ComponentHandler::beginEdit(Vst::ParamID id) {
    edits_.push_back({EditKind::begin, id, 0.0});
    return kResultOk;
}

tresult ComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue valueNormalized) {
    edits_.push_back({EditKind::perform, id, valueNormalized});
    return kResultOk;
}

tresult ComponentHandler::endEdit(Vst::ParamID id) {
    edits_.push_back({EditKind::end, id, 0.0});
    return kResultOk;
}

tresult ComponentHandler::restartComponent(int32 flags) {
    restarts_.push_back(flags);
    return kResultOk;
}

// Empties both logs, so a later check sees only what follows.
void ComponentHandler::clear() {
    edits_.clear();
    restarts_.clear();
}

}  // namespace zantrel::host
