// The system's code page 936 (Wine's here) over its whole input space, held against iconv's, which the
// Linux backend converts with. The differences are few and exact, so they are counted.
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"

// iconv's code page 936 from the build machine (iconv_936_source): the one character of each one- and
// two-byte sequence (0: not one character), and the bytes of each character (0: none).
extern const unsigned iconvDecode936[65536];
extern const unsigned iconvEncode936[65536];

namespace {

std::string bytesOf(unsigned code) {
  return code > 0xFF ? std::string{char(code >> 8), char(code & 0xFF)} : std::string(1, char(code));
}

bool isPrivateUse(unsigned c) { return c >= 0xE000 && c <= 0xF8FF; }
bool isTrail(unsigned b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// One character of the system's decoding, or 0.
unsigned systemDecode(unsigned code) {
  const std::u16string wide = codePageToWide(CP_GBK, bytesOf(code));
  return wide.size() == 1 ? wide[0] : 0;
}

// The system's bytes for c, packed first byte highest; 0 for the default character.
unsigned systemEncode(unsigned c) {
  bool usedDefault = false;
  const std::string bytes = wideToCodePage(CP_GBK, std::u16string(1, char16_t(c)), nullptr, &usedDefault);
  unsigned packed = 0;
  if (!usedDefault)
    for (const char b : bytes) packed = packed << 8 | static_cast<unsigned char>(b);
  return packed;
}

TEST(CodePage936, EverySequenceReadsAsIconvReadsItButTheUserDefinedRows) {
  int userDefined = 0, leadSwallowsByte = 0, other = 0;
  for (unsigned code = 1; code < 65536; ++code) {
    if (code > 0xFF && code < 0x8100) continue;
    const unsigned mine = systemDecode(code);
    const unsigned theirs = iconvDecode936[code];
    if (mine == theirs) continue;
    if (code > 0xFF && isTrail(code & 0xFF) && theirs == '?' && isPrivateUse(mine)) {
      ++userDefined;  // a pair iconv leaves without a character ("?")
    } else if (code > 0xFF && !isTrail(code & 0xFF) && mine == '?') {
      ++leadSwallowsByte;  // iconv gives "?" for the lead byte and then the byte after it
    } else if (code == 0xFF && mine == 0xF8F5) {
      ++other;
    } else {
      ADD_FAILURE() << std::hex << code << ": " << mine << ", iconv " << theirs;
    }
  }
  // The user-defined rows (AAA1-AFFE, F8A1-FEFE, A140-A7A0) and the few unassigned pairs among the
  // symbols are private-use characters.
  EXPECT_EQ(userDefined, 2149);
  // A lead byte takes any byte after it: 126 lead bytes times the 65 bytes that are no trail byte
  // (00-3F, 7F, FF), an ASCII character among them, make one "?".
  EXPECT_EQ(leadSwallowsByte, 126 * 65);
  EXPECT_EQ(other, 1);
}

TEST(CodePage936, EveryCharacterHasIconvsBytesButThePrivateUseOnes) {
  int privateUse = 0;
  for (unsigned c = 1; c < 65536; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const unsigned mine = systemEncode(c);
    if (mine == iconvEncode936[c]) continue;
    if (iconvEncode936[c] == 0 && isPrivateUse(c) && systemDecode(mine) == c) ++privateUse;
    else ADD_FAILURE() << std::hex << c << ": " << mine << ", iconv " << iconvEncode936[c];
  }
  EXPECT_EQ(privateUse, 2149 + 1);  // the pairs above, and U+F8F5 as 0xFF
}

TEST(CodePage936, EveryCharacterComesBack) {
  int characters = 0;
  for (unsigned code = 0x80; code < 65536; ++code) {
    if (code > 0xFF && (code < 0x8100 || !isTrail(code & 0xFF))) continue;
    const unsigned c = systemDecode(code);
    if (c == 0 || c == '?') continue;
    EXPECT_EQ(systemEncode(c), code) << std::hex << code << " reads as " << c;
    ++characters;
  }
  for (unsigned c = 0x80; c < 65536; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (const unsigned code = systemEncode(c); code != 0) {
      EXPECT_EQ(systemDecode(code), c) << std::hex << c;
    }
  }
  EXPECT_EQ(characters, 2 + 126 * 190);  // 0x80, 0xFF and every pair
}

}  // namespace
