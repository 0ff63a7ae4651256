#pragma once
// One drawing call as a test writes out what a view must draw, to compare
// with what the recording context listed.

#include <string>
#include <utility>
#include <vector>

#include "platform/gui/lib/recording_context.h"

namespace zantrel::test {

inline VSTGUI::DrawCall call(const char* name, std::vector<double> values, const std::string& text = {}) {
    return {name, std::move(values), text, {}};
}

}  // namespace zantrel::test
