#pragma once
// A processor's tail length as hosts read it.

#include <cstdint>

namespace zantrel {

// `samples` truncated toward zero; 0 for anything not above 0 (NaN too), and
// at most 0xFFFFFFFE, because 0xFFFFFFFF tells a host the tail never ends.
inline uint32_t tailSampleCount(double samples) {
    if (!(samples > 0.0)) return 0;
    if (samples >= 4294967295.0) return 0xFFFFFFFEu;
    return static_cast<uint32_t>(samples);
}

}  // namespace zantrel
