/*
 * Tests the code-page calls declared in platform/codepage.h by their results alone. Two helpers
 * use the usual two-pass pattern: one call with no buffer asks for the size, and a second call
 * converts into exactly that much room. The tests cover UTF-8 decoding, GBK in both directions
 * with its default character, lone surrogates going to UTF-8, and the zero results that mark bad
 * sizes or arguments.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

// What every code-page backend does alike: iconv's tables on Linux, the system's calls on Windows.
namespace {

// The second call must fill exactly the count that the sizing call gave, or the test fails there.
std::u16string toWide(unsigned codePage, const std::string& bytes) {
  const int units = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
  std::u16string wide(size_t(units), u'\0');
  EXPECT_EQ(MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), wide.data(), units), units);
  return wide;
}

// defaultChar and usedDefault go to both calls, so usedDefault is left as the converting call sets
// it.
std::string toGbk(const std::u16string& wide, const char* defaultChar = nullptr, bool* usedDefault = nullptr) {
  const int size = WideCharToMultiByte(CP_GBK, 0, wide.data(), int(wide.size()), nullptr, 0, defaultChar, usedDefault);
  std::string bytes(size_t(size), '\0');
  EXPECT_EQ(WideCharToMultiByte(CP_GBK, 0, wide.data(), int(wide.size()), bytes.data(), size, defaultChar, usedDefault),
            size);
  return bytes;
}

// Windows expects fewer U+FFFD for the surrogate and out-of-range cases, because it reads their
// first two bytes as one subsequence.
TEST(CodePage, Utf8ToWideReplacesEachMaximalInvalidSubsequence) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"A\xE4\xB8\xAD", u"A\u4E2D"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xE4\xB8", u"\uFFFD"},  // truncated at the end
      {"\xE4\xB8"
       "A",
       u"\uFFFDA"},
      {"\xC0\x80", u"\uFFFD\uFFFD"},  // overlong
#ifdef _WIN32
      // Wine's reading: the first two bytes as one subsequence.
      {"\xED\xA0\x80", u"\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
#else
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
#endif
      {"a\xF0\x9F\x98"
       "b",
       u"a\uFFFDb"},
      {"\xFF\xFE", u"\uFFFD\uFFFD"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  // The input bytes are streamed with a failure, so the message shows which case broke.
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(toWide(CP_UTF8, bytes), expected) << bytes;
}

TEST(CodePage, GbkBothWays) {
  EXPECT_EQ(toWide(CP_GBK, "\xD6\xD0\xCE\xC4"), u"\u4E2D\u6587");
  EXPECT_EQ(toWide(CP_GBK, "\x80"), u"\u20AC");
#ifdef _WIN32
  // A lone 0xFF and a lead byte 0xD6 with nothing after it both decode to '?', except that Windows
  // maps 0xFF to U+F8F5.
  EXPECT_EQ(toWide(CP_GBK,
                   "a\xFF"
                   "b\xD6"),
            u"a\uF8F5b?");  // Windows' table gives 0xFF a private-use character
#else
  EXPECT_EQ(toWide(CP_GBK,
                   "a\xFF"
                   "b\xD6"),
            u"a?b?");
#endif
  EXPECT_EQ(toGbk(u"\u4E2D\u6587\u20AC"), "\xD6\xD0\xCE\xC4\x80");

  // usedDefault starts false and is set only when a character had no GBK bytes; the check further
  // on shows that a clean conversion sets it back to false.
  bool usedDefault = false;
  EXPECT_EQ(toGbk(u"a\u0E01b", nullptr, &usedDefault), "a?b");  // Thai is not in 936
  EXPECT_TRUE(usedDefault);
  // A caller's default character takes the place of '?', and it may also be two bytes long.
  EXPECT_EQ(toGbk(u"a\u0E01", "*", &usedDefault), "a*");
  EXPECT_EQ(toGbk(u"a\u0E01", "\xA3\xBF"), "a\xA3\xBF") << "a default character of two bytes";
  EXPECT_EQ(toGbk(u"ab", nullptr, &usedDefault), "ab");
  EXPECT_FALSE(usedDefault);
  // Beyond the basic plane 936 has nothing, tag characters included (glibc would drop those silently).
  EXPECT_EQ(toGbk(u"\U0001F600\U000E0001"), "????");
  // Like the two supplementary characters above, which give one '?' for each of their four UTF-16
  // units, a lone high surrogate becomes a single '?'.
  EXPECT_EQ(toGbk(std::u16string(1, char16_t(0xD800)) + u"x"), "?x");
}

TEST(CodePage, WideToUtf8ReplacesLoneSurrogates) {
  // A valid surrogate pair then a lone low surrogate: the pair encodes as F0 9F 98 80, and the
  // lone one as EF BF BD (U+FFFD).
  const std::u16string wide = std::u16string(u"a\U0001F600") + char16_t(0xDC00) + u"b";
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), bytes.data(), size, nullptr, nullptr);
  EXPECT_EQ(bytes,
            "a\xF0\x9F\x98\x80\xEF\xBF\xBD"
            "b");
}

TEST(CodePage, SizesAndFailures) {
  char16_t wide[8];
  // A length of -1 means the input ends at its NUL, which is counted: "abc" gives 4.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);  // the zero counts
  // Three units need more room than two, so the call returns 0 and does not truncate.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, wide, 2), 0);      // too small
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, wide, 8), 0);
  // Code page 1252 is refused with 0.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, wide, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, wide, 8), 4);
  EXPECT_EQ(std::u16string(wide, 4), std::u16string(u"abc", 4));

  char bytes[8];
  // U+4E2D is two GBK bytes, plus the terminator, which makes 3.
  EXPECT_EQ(WideCharToMultiByte(CP_GBK, 0, u"\u4E2D", -1, nullptr, 0, nullptr, nullptr), 3);
  EXPECT_EQ(WideCharToMultiByte(CP_GBK, 0, u"\u4E2D", 1, bytes, 1, nullptr, nullptr), 0);
  bool usedDefault = false;
  // For CP_UTF8 a usedDefault pointer is invalid, so the call fails with 0.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 8, nullptr, &usedDefault), 0);
}

}  // namespace
