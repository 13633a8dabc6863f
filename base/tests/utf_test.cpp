#include "base/utf.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

const struct {
  std::string bytes;
  TextEncoding encoding;
} cases[] = {
    {"", TextEncoding::gbk},
    {"plain ASCII\r\n", TextEncoding::gbk},  // reads the same either way
    {"\xEF\xBB\xBF", TextEncoding::utf8WithBom},
    {"\xEF\xBB\xBF"
     "abc",
     TextEncoding::utf8WithBom},
    {"\xEF\xBB\xBF\xFF\xD6\xD0", TextEncoding::utf8WithBom},  // the mark decides, whatever follows
    {"\xE4\xB8\xAD\xE6\x96\x87", TextEncoding::utf8},         // "中文"
    {"caf\xC3\xA9\n", TextEncoding::utf8},
    {"\xF4\x8F\xBF\xBF", TextEncoding::utf8},  // U+10FFFF, the last character
    {"\xF0\x9F\x98\x80", TextEncoding::utf8},  // U+1F600
    // GBK texts.
    {"\xD6\xD0\xCE\xC4", TextEncoding::gbk},  // "中文"
    {"\xC1\xAA\xCD\xA8", TextEncoding::gbk},  // "联通", whose C1 AA would be an overlong form
    {"\xC0\x80", TextEncoding::gbk},          // overlong forms
    {"\xE0\x80\x80", TextEncoding::gbk},
    {"\xF0\x80\x80\x80", TextEncoding::gbk},
    {"\xED\xA0\x80", TextEncoding::gbk},          // a surrogate, U+D800
    {"\xF4\x90\x80\x80", TextEncoding::gbk},      // past U+10FFFF
    {"\xE4\xB8\xAD\xE6\x96", TextEncoding::gbk},  // cut at the end
    {"\xE4\xB8\xAD\x80", TextEncoding::gbk},      // a continuation byte alone
    {"\xEF\xBB", TextEncoding::gbk},              // a mark cut short
    {"abcdefgh12345678\xFF", TextEncoding::gbk},  // past runs of ASCII
    {"abcdefgh12345678\xC3\xA9z", TextEncoding::utf8},
    {"abcdefg\xC3\xA9", TextEncoding::utf8},  // across the eight-byte steps
    {"abcdefg\xC3", TextEncoding::gbk},
};

TEST(EncodingOf, Utf8OnlyWithItsMarkOrWellFormedBeyondAscii) {
  for (const auto& c : cases) EXPECT_EQ(encodingOf(c.bytes), c.encoding) << testing::PrintToString(c.bytes);
}

// The text in pieces of every size, and cut in two at every place (the first piece possibly empty),
// comes to what the whole does.
TEST(EncodingScan, PiecesComeToTheWholeTextsEncoding) {
  for (const auto& c : cases) {
    const std::string_view bytes = c.bytes;
    for (size_t size = 1; size <= bytes.size(); ++size) {
      EncodingScan scan;
      for (size_t at = 0; at < bytes.size(); at += size) feedEncodingScan(scan, bytes.substr(at, size));
      EXPECT_EQ(encodingOfScan(scan, true), c.encoding) << testing::PrintToString(c.bytes) << " in pieces of " << size;
    }
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
      EncodingScan scan;
      feedEncodingScan(scan, bytes.substr(0, cut));
      feedEncodingScan(scan, "");
      feedEncodingScan(scan, bytes.substr(cut));
      EXPECT_EQ(encodingOfScan(scan, true), c.encoding) << testing::PrintToString(c.bytes) << " cut at " << cut;
    }
  }
}

// Before the end, the mark and a byte that is not UTF-8 decide; well-formed UTF-8, with or without a
// character beyond ASCII, leaves it open, as a later byte may still make the text GBK.
TEST(EncodingScan, DecidesBeforeTheEndOnlyWhenItCan) {
  const struct {
    std::string bytes;
    std::optional<TextEncoding> encoding;
  } known[] = {
      {"\xEF\xBB\xBF", TextEncoding::utf8WithBom},
      {"\xEF\xBB\xBF\xFF", TextEncoding::utf8WithBom},
      {"ab\xFF", TextEncoding::gbk},
      {"\xE4\xB8\xAD\xC1\xAA", TextEncoding::gbk},
      {"\xE4\xB8\xAD\xE6", std::nullopt},  // a character that the next piece may complete
      {"\xE4\xB8\xAD", std::nullopt},
      {"abc", std::nullopt},
      {"\xEF\xBB", std::nullopt},
  };
  for (const auto& c : known) {
    EncodingScan scan;
    feedEncodingScan(scan, c.bytes);
    EXPECT_EQ(encodingOfScan(scan, false), c.encoding) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
