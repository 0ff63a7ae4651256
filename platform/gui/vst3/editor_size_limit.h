#pragma once
// The largest window an editor takes. Hosts propose sizes of any kind (tens
// of thousands of pixels, the whole int32 range); the editor answers, takes
// and paints only sizes within these limits.

#include <cstdint>

namespace VSTGUI {

// A cairo surface holds at most this many pixels per side.
inline constexpr int64_t kMaxEditorSide = 32767;
// Past this area the back buffer alone costs the X server hundreds of
// megabytes and the first paint blocks the host's GUI thread for seconds.
inline constexpr int64_t kMaxEditorArea = int64_t{5120} * 5120;

struct EditorPixels {
    int32_t width, height;
};

// Each side clamped to 0..kMaxEditorSide (a negative one is 0), then an area
// past kMaxEditorArea scaled down to it, keeping the shape to a pixel.
EditorPixels limitEditorSize(int64_t width, int64_t height);

}  // namespace VSTGUI
