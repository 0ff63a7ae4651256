#include "tests/support/edit_gestures.h"

#include <gtest/gtest.h>

#include <limits>

namespace zantrel::test {

using Kind = host::ComponentHandler::EditKind;

void PrintTo(const EditGesture& g, std::ostream* os) { *os << "{" << g.id << ", " << g.value << "}"; }

std::vector<EditGesture> editGestures(const host::ComponentHandler& handler) {
    std::vector<EditGesture> gestures;
    const auto& edits = handler.edits();
    for (size_t i = 0; i < edits.size(); i += 3) {
        const bool whole = i + 2 < edits.size() && edits[i].kind == Kind::begin && edits[i + 1].kind == Kind::perform &&
                           edits[i + 2].kind == Kind::end && edits[i + 1].id == edits[i].id && edits[i + 2].id == edits[i].id;
        if (!whole) {
            ADD_FAILURE() << "edit " << i << " does not start a begin, perform, end gesture of one parameter";
            break;
        }
        gestures.push_back({edits[i].id, edits[i + 1].value});
    }
    return gestures;
}

double dragGestureValue(const host::ComponentHandler& handler, Steinberg::Vst::ParamID id) {
    const auto& edits = handler.edits();
    bool whole = edits.size() >= 3 && edits.front().kind == Kind::begin && edits.back().kind == Kind::end;
    for (size_t i = 0; whole && i < edits.size(); ++i) {
        whole = edits[i].id == id && (i == 0 || i + 1 == edits.size() || edits[i].kind == Kind::perform);
    }
    if (!whole) {
        ADD_FAILURE() << "the " << edits.size() << " edits are not one drag of parameter " << id;
        return std::numeric_limits<double>::quiet_NaN();
    }
    return edits[edits.size() - 2].value;
}

}  // namespace zantrel::test
