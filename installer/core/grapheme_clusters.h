#pragma once
// User-perceived characters (extended grapheme clusters) in valid UTF-8 text.
// Covers the rules that show up in script output: CR LF, controls, combining
// marks and variation selectors, Hangul syllables, emoji ZWJ sequences and
// skin tones, and regional-indicator flag pairs. Prepend marks are treated as
// ordinary characters.

#include <cstddef>
#include <string_view>

namespace orvelle::addons {

std::size_t countGraphemes(std::string_view utf8);

// The last `limit` grapheme clusters of the text (all of it when shorter).
std::string_view lastGraphemes(std::string_view utf8, std::size_t limit);

}  // namespace orvelle::addons
