/*
 * Fits a host-proposed editor size within kMaxEditorSide per side and kMaxEditorArea in total,
 * shrinking both sides by one factor so the shape stays.
 */
#include "platform/gui/vst3/editor_size_limit.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

EditorPixels limitEditorSize(int64_t width, int64_t height) {
    int64_t w = std::clamp<int64_t>(width, 0, kMaxEditorSide);
    int64_t h = std::clamp<int64_t>(height, 0, kMaxEditorSide);
    if (w * h > kMaxEditorArea) {
        // For 10240 x 5120 the factor is sqrt(0.5), about 0.7071, which gives 7240 x 3620 and
        // 26,208,800 pixels, under the limit.
        const double shrink = std::sqrt(static_cast<double>(kMaxEditorArea) / static_cast<double>(w * h));
        w = std::max<int64_t>(1, static_cast<int64_t>(std::floor(static_cast<double>(w) * shrink)));
        h = std::max<int64_t>(1, static_cast<int64_t>(std::floor(static_cast<double>(h) * shrink)));
        // Rounding may leave a pixel row too many.
        while (w * h > kMaxEditorArea) (w > h ? w : h) -= 1;
    }
    return {static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

}  // namespace VSTGUI
