/*
 * Splits valid UTF-8 text into extended grapheme clusters in order to count them or to keep a
 * trailing number of them. next reads each code point, and classify maps it to a Break class using
 * sorted range tables. Segmenter then decides, for each neighbouring pair, whether a boundary
 * falls between them. Across the current cluster it keeps a little state: whether an emoji run is
 * open, whether a ZWJ followed one, and how many regional indicators have come in a row. take
 * resets this state at each cluster start and update advances it by one code point. lastGraphemes
 * walks the text twice, first to count the clusters and then to find where to cut.
 */
#include "installer/core/grapheme_clusters.h"

#include <algorithm>
#include <cstdint>

namespace orvelle::addons {
namespace {

// l, v, t, lv and lvt are the Hangul jamo and syllable kinds that the pair rules in breaksBetween
// join.
enum class Break : std::uint8_t { other, cr, lf, control, extend, zwj, regional, spacingMark, l, v, t, lv, lvt, pictographic };

struct Range {
  char32_t first;
  char32_t last;
};

// Each table must stay sorted by first and free of overlaps, because inRanges binary-searches on
// last.
constexpr Range kExtend[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711},
    {0x0730, 0x074A}, {0x0900, 0x0902}, {0x093A, 0x093A}, {0x093C, 0x093C}, {0x0941, 0x0948},
    {0x094D, 0x094D}, {0x0951, 0x0957}, {0x0962, 0x0963}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A},
    {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200C, 0x200C}, {0x20D0, 0x20FF},
    {0x302A, 0x302F}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0x1F3FB, 0x1F3FF},
    {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
};

constexpr Range kSpacingMark[] = {{0x0903, 0x0903}, {0x093B, 0x093B}, {0x093E, 0x0940}, {0x0949, 0x094C},
                                  {0x094E, 0x094F}, {0x0E33, 0x0E33}};

constexpr Range kControl[] = {{0x0000, 0x001F}, {0x007F, 0x009F}, {0x00AD, 0x00AD}, {0x061C, 0x061C},
                              {0x180E, 0x180E}, {0x200B, 0x200B}, {0x200E, 0x200F}, {0x2028, 0x202E},
                              {0x2060, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF0, 0xFFFB}};

constexpr Range kPictographic[] = {
    {0x00A9, 0x00A9},   {0x00AE, 0x00AE},   {0x203C, 0x203C},   {0x2049, 0x2049},   {0x2122, 0x2122},
    {0x2139, 0x2139},   {0x2194, 0x2199},   {0x21A9, 0x21AA},   {0x231A, 0x231B},   {0x2328, 0x2328},
    {0x23CF, 0x23CF},   {0x23E9, 0x23F3},   {0x23F8, 0x23FA},   {0x24C2, 0x24C2},   {0x25AA, 0x25AB},
    {0x25B6, 0x25B6},   {0x25C0, 0x25C0},   {0x25FB, 0x25FE},   {0x2600, 0x27BF},   {0x2934, 0x2935},
    {0x2B05, 0x2B07},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x3030, 0x3030},
    {0x303D, 0x303D},   {0x3297, 0x3297},   {0x3299, 0x3299},   {0x1F000, 0x1F0FF}, {0x1F10D, 0x1F10F},
    {0x1F12F, 0x1F12F}, {0x1F16C, 0x1F171}, {0x1F17E, 0x1F17F}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A},
    {0x1F1AD, 0x1F1E5}, {0x1F201, 0x1F20F}, {0x1F21A, 0x1F21A}, {0x1F22F, 0x1F22F}, {0x1F232, 0x1F23A},
    {0x1F23C, 0x1F23F}, {0x1F249, 0x1F3FA}, {0x1F400, 0x1F53D}, {0x1F546, 0x1F64F}, {0x1F680, 0x1F6FF},
    {0x1F774, 0x1F77F}, {0x1F7D5, 0x1F7FF}, {0x1F80C, 0x1F80F}, {0x1F848, 0x1F84F}, {0x1F85A, 0x1F85F},
    {0x1F888, 0x1F88F}, {0x1F8AE, 0x1F8FF}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1FAFF},
    {0x1FC00, 0x1FFFD},
};

template <std::size_t N>
bool inRanges(const Range (&ranges)[N], char32_t c) {
  const Range* end = ranges + N;
  // Finds the first range whose last is at least c; c lies inside only if that range also starts
  // at or before c. For 0x0301 in kExtend the search lands on {0x0300, 0x036F}, which contains it.
  const Range* it = std::lower_bound(ranges, end, c, [](const Range& r, char32_t v) { return r.last < v; });
  return it != end && it->first <= c;
}

Break classify(char32_t c) {
  // The checks run in order and the first match wins, so CR, LF and ZWJ are settled before any
  // table lookup.
  if (c == U'\r') return Break::cr;
  if (c == U'\n') return Break::lf;
  if (c == 0x200D) return Break::zwj;
  if (inRanges(kControl, c)) return Break::control;
  if (inRanges(kExtend, c)) return Break::extend;
  if (inRanges(kSpacingMark, c)) return Break::spacingMark;
  if (c >= 0x1F1E6 && c <= 0x1F1FF) return Break::regional;
  if ((c >= 0x1100 && c <= 0x115F) || (c >= 0xA960 && c <= 0xA97C)) return Break::l;
  if ((c >= 0x1160 && c <= 0x11A7) || (c >= 0xD7B0 && c <= 0xD7C6)) return Break::v;
  if ((c >= 0x11A8 && c <= 0x11FF) || (c >= 0xD7CB && c <= 0xD7FB)) return Break::t;
  // Precomposed syllables come in blocks of 28: one without a final consonant, then 27 with one.
  // So 0xAC00 is lv and 0xAC01 is lvt.
  if (c >= 0xAC00 && c <= 0xD7A3) return (c - 0xAC00) % 28 == 0 ? Break::lv : Break::lvt;
  if (inRanges(kPictographic, c)) return Break::pictographic;
  return Break::other;
}

// Reads one code point of valid UTF-8 at `i` and advances past it.
char32_t next(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The length is taken from the lead byte alone, which is why the input must be valid. The
  // continuation loop below also stops at the end of the text.
  int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
  ++i;
  for (int k = 1; k < length && i < s.size(); ++k, ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return c;
}

// Walks the text cluster by cluster.
class Segmenter {
 public:
  explicit Segmenter(std::string_view text) : text_(text) {}

  // Byte offset where the next cluster starts, or the text size at the end.
  bool advance(std::size_t& clusterStart) {
    // Returns false at the end of the text and leaves clusterStart unchanged.
    if (pos_ >= text_.size()) return false;
    clusterStart = pos_;
    Break prev = take();
    while (pos_ < text_.size()) {
      // Reads ahead with a copy of the position, so that when a boundary falls before cur, pos_
      // still points at cur's first byte for the next call.
      std::size_t peek = pos_;
      const Break cur = classify(next(text_, peek));
      if (breaksBetween(prev, cur)) break;
      pos_ = peek;
      update(cur);
      prev = cur;
    }
    return true;
  }

 private:
  // Starts a cluster: the state is reset before update so that nothing carries over from the
  // previous cluster.
  Break take() {
    const Break b = classify(next(text_, pos_));
    pictographicRun_ = false;
    zwjAfterPictographic_ = false;
    regionalCount_ = 0;
    update(b);
    return b;
  }

  void update(Break b) {
    // This is computed before pictographicRun_ changes, because it needs the run as it stood up to
    // this ZWJ. Extend keeps the run open, so pictographic, skin tone, ZWJ still qualifies.
    zwjAfterPictographic_ = b == Break::zwj && pictographicRun_;
    if (b == Break::pictographic) {
      pictographicRun_ = true;
    } else if (b != Break::extend) {
      pictographicRun_ = false;
    }
    // Counts consecutive regional indicators, including b; any other class resets the count to 0.
    regionalCount_ = b == Break::regional ? regionalCount_ + 1 : 0;
  }

  bool breaksBetween(Break prev, Break cur) const {
    // The rules are checked in priority order, so CR LF stays joined before the control rule
    // splits on either side.
    if (prev == Break::cr && cur == Break::lf) return false;
    if (prev == Break::cr || prev == Break::lf || prev == Break::control) return true;
    if (cur == Break::cr || cur == Break::lf || cur == Break::control) return true;
    if (prev == Break::l && (cur == Break::l || cur == Break::v || cur == Break::lv || cur == Break::lvt)) return false;
    if ((prev == Break::lv || prev == Break::v) && (cur == Break::v || cur == Break::t)) return false;
    if ((prev == Break::lvt || prev == Break::t) && cur == Break::t) return false;
    if (cur == Break::extend || cur == Break::zwj || cur == Break::spacingMark) return false;
    if (prev == Break::zwj && zwjAfterPictographic_ && cur == Break::pictographic) return false;
    // regionalCount_ counts up to and including prev. An odd count joins cur to make a pair; an
    // even count means the pair is complete. Four indicators give counts 1 (join), 2 (break), then
    // 1 (join) after take resets, for two clusters.
    if (prev == Break::regional && cur == Break::regional) return regionalCount_ % 2 == 0;
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  bool pictographicRun_ = false;
  bool zwjAfterPictographic_ = false;
  int regionalCount_ = 0;
};

}  // namespace

std::size_t countGraphemes(std::string_view utf8) {
  Segmenter segmenter(utf8);
  std::size_t start = 0;
  std::size_t count = 0;
  while (segmenter.advance(start)) ++count;
  return count;
}

std::string_view lastGraphemes(std::string_view utf8, std::size_t limit) {
  const std::size_t total = countGraphemes(utf8);
  // Text that already fits is returned whole without a second walk.
  if (total <= limit) return utf8;
  std::size_t skip = total - limit;
  Segmenter segmenter(utf8);
  std::size_t start = 0;
  while (segmenter.advance(start)) {
    // skip counts down the clusters to drop. With total 5 and limit 2, skip is 3, so the fourth
    // cluster's start is returned and clusters four and five are kept.
    if (skip-- == 0) return utf8.substr(start);
  }
  return {};
}

}  // namespace orvelle::addons
