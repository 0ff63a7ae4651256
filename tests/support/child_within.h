#pragma once
// Work that may hang or eat memory without end (reading a FIFO, a device) run
// in a forked child with a time limit, so a test of it fails instead of
// hanging: the child's exit code (what `work` returned, 0-255), or nothing
// when it overran the limit and was killed.

#include <chrono>
#include <functional>
#include <optional>

namespace zantrel::test {

std::optional<int> exitCodeWithin(std::chrono::milliseconds limit, const std::function<int()>& work);

}  // namespace zantrel::test
