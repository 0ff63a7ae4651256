#pragma once
// The sample rate tests run at unless the rate is what they test.

namespace zantrel::test {

inline constexpr double kRate = 48000.0;

}  // namespace zantrel::test
