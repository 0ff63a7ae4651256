#pragma once
// The values no host or signal should hand over, for the tests that hand
// them anyway.

#include <limits>

namespace zantrel::test {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace zantrel::test
