#include "base/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EncodingOf, Utf8OnlyWithItsMarkOrWellFormedBeyondAscii) {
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
  for (const auto& c : cases) EXPECT_EQ(encodingOf(c.bytes), c.encoding) << testing::PrintToString(c.bytes);
}

}  // namespace
