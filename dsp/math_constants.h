#pragma once

namespace zantrel {

// The one value of 2 pi the core and its views compute with.
inline constexpr double kTwoPi = 6.283185307179586;

}  // namespace zantrel
