/*
 * Checks a UTF-8 decoder, both its one-shot form and its streaming form. Valid input passes
 * through unchanged. Each maximal ill-formed subpart becomes one copy of kR. Sequences cut across
 * calls must come out whole, and a prefix cut off by the end of the stream must be flushed by
 * finish.
 */
#include "installer/core/utf8_stream_decoder.h"

#include <gtest/gtest.h>

namespace orvelle::addons {
namespace {

const std::string kR = "\xEF\xBF\xBD";

TEST(Utf8StreamDecoderTest, ReplacesEachMaximalIllFormedSubpart) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Bytes that can never start or continue a sequence (overlong leads, 0xFF, 0xFE, surrogate and
  // past-range second bytes) each give their own kR. A valid prefix broken by a later byte gives a
  // single kR for the whole prefix.
  const Case cases[] = {
      {"plain ascii\n", "plain ascii\n"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"\x80", kR},                            // lone continuation byte
      {"\xC0\xAF", kR + kR},                   // overlong lead bytes are never valid
      {"\xE0\x80\xAF", kR + kR + kR},          // overlong three-byte form
      {"\xED\xA0\x80", kR + kR + kR},          // surrogate
      {"\xF4\x90\x80\x80", kR + kR + kR + kR}, // past U+10FFFF
      {"\xE2\x82" "A", kR + "A"},              // truncated sequence is one replacement
      {"\xF0\x9F\x98" "\xF0\x9F\x98\x80", kR + "\xF0\x9F\x98\x80"},
      {"\xFF\xFE", kR + kR},
      {"a\xE2\x82", "a" + kR},  // cut off by the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(decodeUtf8Lossy(c.in), c.out);
  }
}

TEST(Utf8StreamDecoderTest, CharacterSplitAtEveryPointDecodesWhole) {
  // The text is 20 bytes, so the nested loops below make 21 * 22 / 2 = 231 runs, and the cuts land
  // inside every multi-byte sequence.
  const std::string text = "x\xC3\xA9y\xE2\x82\xACz\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7!";
  // The pieces may be empty, so the decoder must accept empty input without emitting anything.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    for (std::size_t cut2 = cut; cut2 <= text.size(); ++cut2) {
      Utf8StreamDecoder decoder;
      std::string out = decoder.decode(text.substr(0, cut));
      out += decoder.decode(text.substr(cut, cut2 - cut));
      out += decoder.decode(text.substr(cut2));
      // A fresh decoder per pair of cuts, so no held bytes leak from one run into the next.
      out += decoder.finish();
      ASSERT_EQ(out, text) << "cuts at " << cut << " and " << cut2;
    }
  }
}

TEST(Utf8StreamDecoderTest, HoldsBackOnlyAValidPrefix) {
  Utf8StreamDecoder decoder;
  EXPECT_EQ(decoder.decode("ab\xF0\x9F\x98"), "ab");
  EXPECT_EQ(decoder.decode("A"), kR + "A");  // the held prefix was never completed
  // These two bytes are still a valid prefix, so nothing is emitted and both are held.
  EXPECT_EQ(decoder.decode("\xE2"), "");
  EXPECT_EQ(decoder.decode("\x82"), "");
  // Nothing held remains after the first finish, and the decoder keeps working for new input.
  EXPECT_EQ(decoder.finish(), kR);
  EXPECT_EQ(decoder.finish(), "");
  EXPECT_EQ(decoder.decode("\xC3\xA9"), "\xC3\xA9");
}

}  // namespace
}  // namespace orvelle::addons
