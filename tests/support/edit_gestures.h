#pragma once
// What a view's edits look like at the host: each one a gesture of beginEdit,
// one performEdit and endEdit of the same parameter, as custom views that set
// a value with one click or one move send them, or one drag of a control.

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

// The handler's edits read as one drag of parameter `id`: beginEdit, one or
// more performEdit, endEdit. Returns the last value performed; anything else
// is a test failure and gives NaN.
double dragGestureValue(const host::ComponentHandler& handler, Steinberg::Vst::ParamID id);

}  // namespace zantrel::test
