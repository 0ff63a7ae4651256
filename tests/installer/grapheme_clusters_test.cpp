/*
 * Checks countGraphemes and lastGraphemes. countGraphemes counts user-perceived characters in
 * UTF-8 text. lastGraphemes returns the tail of a string that holds a given number of them,
 * without splitting a cluster. The cases cover combining marks, CR LF, emoji sequences,
 * regional-indicator pairs, Hangul jamo and a spacing mark.
 */
#include "installer/core/grapheme_clusters.h"

#include <gtest/gtest.h>

#include <string>

namespace orvelle::addons {
namespace {

TEST(GraphemeClustersTest, CountsUserPerceivedCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t count;
  };
  // An odd run of regional indicators pairs the first two and leaves the third alone, which gives
  // 2.
  const Case cases[] = {
      {"empty", "", 0},
      {"ascii", "abc", 3},
      {"combining acute", "e\xCC\x81", 1},
      {"two combining marks", "a\xCC\x88\xCC\x81x", 2},
      {"crlf", "a\r\nb", 3},
      {"lf cr", "\n\r", 2},
      {"mark after newline stands alone", "\n\xCC\x81", 2},
      {"family zwj", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 1},
      {"thumbs up with skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1},
      {"heart with variation selector", "\xE2\x9D\xA4\xEF\xB8\x8F", 1},
      {"zwj between letters breaks", "a\xE2\x80\x8D" "b", 2},
      {"two flags", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 2},
      {"three indicators", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB", 2},
      {"hangul jamo", "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", 1},
      {"hangul syllable plus trailing jamo", "\xEA\xB0\x81\xE1\x86\xA8", 1},
      {"devanagari spacing mark", "\xE0\xA4\x95\xE0\xA4\xBE", 1},
      {"replacement characters", "\xEF\xBF\xBD\xEF\xBF\xBD", 2},
  };
  // Each failure message carries its case's name.
  for (const Case& c : cases) EXPECT_EQ(countGraphemes(c.text), c.count) << c.name;
}

TEST(GraphemeClustersTest, LastGraphemesKeepsWholeClusters) {
  const std::string flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";
  const std::string accented = "e\xCC\x81";
  // Five clusters: two flags, the accented e, CR LF counted as one, and a final flag.
  const std::string text = flag + flag + accented + "\r\n" + flag;
  EXPECT_EQ(lastGraphemes(text, 0), "");
  EXPECT_EQ(lastGraphemes(text, 1), flag);
  // CR LF is one cluster, so the last two clusters take it whole together with the flag.
  EXPECT_EQ(lastGraphemes(text, 2), "\r\n" + flag);
  EXPECT_EQ(lastGraphemes(text, 3), accented + "\r\n" + flag);
  EXPECT_EQ(lastGraphemes(text, 4), flag + accented + "\r\n" + flag);
  EXPECT_EQ(lastGraphemes(text, 5), text);
  // Asking for more than five clusters returns the whole text.
  EXPECT_EQ(lastGraphemes(text, 50), text);
}

}  // namespace
}  // namespace orvelle::addons
