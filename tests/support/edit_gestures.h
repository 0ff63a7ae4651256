#pragma once
// What a view's edits look like at the host: each one a gesture of beginEdit,
// one performEdit and endEdit of the same parameter, as custom views that set
// a value with one click or one move send them.

#include <ostream>
#include <vector>

#include "host/component_handler.h"

namespace zantrel::test {

struct EditGesture {
    Steinberg::Vst::ParamID id;
    double value;
    bool operator==(const EditGesture&) const = default;
};
void PrintTo(const EditGesture& g, std::ostream* os);

// The handler's edits read as such gestures, in order; anything else (a
// perform outside a gesture, two performs in one, IDs that differ, an
// unfinished gesture) is a test failure.
std::vector<EditGesture> editGestures(const host::ComponentHandler& handler);

}  // namespace zantrel::test
