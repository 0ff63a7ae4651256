#pragma once
// sox as an independent reference: runs one of its effects over a signal.

#include <optional>
#include <string>
#include <vector>

namespace zantrel::test {

// `effect` (for example "lowpass -1 2600") applied by sox to a mono signal at
// `sampleRate`, 32-bit float in and out, without dither. Nothing when sox is
// missing or refuses; sox clips at full scale, so keep signals below it.
std::optional<std::vector<float>> soxEffect(const std::vector<float>& in, double sampleRate, const std::string& effect);

}  // namespace zantrel::test
