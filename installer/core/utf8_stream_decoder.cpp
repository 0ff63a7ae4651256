#include "installer/core/utf8_stream_decoder.h"

namespace orvelle::addons {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct LeadByte {
  int length = 0;  // 0: never valid as a first byte
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
};

// Ranges of the second byte exclude overlong forms, surrogates and values past U+10FFFF.
LeadByte classify(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {};
}

// Appends the decoded form of `in` to `out`. Returns the number of bytes
// consumed; when `atEnd` is false an incomplete final sequence is left unconsumed.
std::size_t decodeInto(std::string_view in, bool atEnd, std::string& out) {
  std::size_t i = 0;
  const std::size_t n = in.size();
  out.reserve(out.size() + n);
  while (i < n) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    const LeadByte lead = classify(b);
    if (lead.length == 0) {
      out.append(kReplacement);
      ++i;
      continue;
    }
    int k = 1;
    bool broken = false;
    for (; k < lead.length; ++k) {
      if (i + k >= n) break;
      const auto c = static_cast<unsigned char>(in[i + k]);
      const unsigned char low = k == 1 ? lead.secondLow : 0x80;
      const unsigned char high = k == 1 ? lead.secondHigh : 0xBF;
      if (c < low || c > high) {
        broken = true;
        break;
      }
    }
    if (broken) {
      out.append(kReplacement);
      i += static_cast<std::size_t>(k);
      continue;
    }
    if (k < lead.length) {  // ran out of input inside a valid prefix
      if (!atEnd) return i;
      out.append(kReplacement);
      return n;
    }
    out.append(in.substr(i, static_cast<std::size_t>(lead.length)));
    i += static_cast<std::size_t>(lead.length);
  }
  return n;
}

}  // namespace

std::string Utf8StreamDecoder::decode(std::string_view bytes) {
  std::string out;
  if (pending_.empty()) {
    const std::size_t used = decodeInto(bytes, false, out);
    pending_.assign(bytes.substr(used));
    return out;
  }
  std::string joined = pending_ + std::string(bytes);
  const std::size_t used = decodeInto(joined, false, out);
  pending_ = joined.substr(used);
  return out;
}

std::string Utf8StreamDecoder::finish() {
  std::string out;
  decodeInto(pending_, true, out);
  pending_.clear();
  return out;
}

std::string decodeUtf8Lossy(std::string_view bytes) {
  std::string out;
  decodeInto(bytes, true, out);
  return out;
}

}  // namespace orvelle::addons
