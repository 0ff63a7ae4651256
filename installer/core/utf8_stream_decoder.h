#pragma once
// Turns a byte stream into valid UTF-8, replacing each ill-formed sequence
// (its maximal subpart) with U+FFFD. A character split between two chunks is
// held back and completed by the next chunk instead of being replaced.

#include <string>
#include <string_view>

namespace orvelle::addons {

class Utf8StreamDecoder {
 public:
  // Valid UTF-8 for the bytes so far, holding back an incomplete tail (at most 3 bytes).
  std::string decode(std::string_view bytes);
  // End of stream: whatever is held back becomes U+FFFD.
  std::string finish();

 private:
  std::string pending_;
};

// Decodes one complete buffer with replacement.
std::string decodeUtf8Lossy(std::string_view bytes);

}  // namespace orvelle::addons
