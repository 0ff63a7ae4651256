#pragma once
// Display names shared by meters, value text and drawing.

#include <array>

namespace zantrel {

// Note names by pitch class, C = 0.
inline constexpr std::array<const char*, 12> notes = {"C", "C#", "D", "D#", "E", "F",
                                                      "F#", "G", "G#", "A", "A#", "B"};

// Scale names by scale index.
inline constexpr std::array<const char*, 3> scales = {"Chromatic", "Major", "Minor"};

}  // namespace zantrel
