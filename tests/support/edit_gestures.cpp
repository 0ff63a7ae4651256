/*
 * Reads a handler's recorded edits three at a time as begin, perform, end of one parameter,
 * keeping the performed value of each. The first triple that does not fit is reported once and
 * ends the reading, so gestures before it are still returned.
 */
#include "tests/support/edit_gestures.h"

#include <gtest/gtest.h>

namespace zantrel::test {

using Kind = host::ComponentHandler::EditKind;

void PrintTo(const EditGesture& g, std::ostream* os) { *os << "{" << g.id << ", " << g.value << "}"; }

std::vector<EditGesture> editGestures(const host::ComponentHandler& handler) {
    std::vector<EditGesture> gestures;
    const auto& edits = handler.edits();
    for (size_t i = 0; i < edits.size(); i += 3) {
        // A trailing run of one or two edits fails here, because i + 2 is not below the size.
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

}  // namespace zantrel::test
