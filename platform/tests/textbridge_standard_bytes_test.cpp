#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <string_view>

#include "platform/textbridge.h"
#include "testing/every_text.h"

// The text bridge's bytes against iconv's code page 936 and GB18030, on the system that has them.
namespace {

// An iconv handle that converts whole strings; empty when any of it does not convert.
struct Iconv {
  iconv_t cd;
  Iconv(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Iconv() { iconv_close(cd); }

  std::string operator()(const std::string& in) const {
    std::string out(in.size() * 2 + 16, '\0');
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) return {};
    out.resize(out.size() - outLeft);
    return out;
  }
};

std::string utf32(const std::u32string& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 4);
}

// The GBK character at offset in gbk, by its shape; offset moves past it.
std::string_view nextCharacter(const std::string& gbk, size_t& offset) {
  const bool single = static_cast<unsigned char>(gbk[offset]) <= 0x80;
  const size_t length = single ? 1 : gbk[offset + 1] >= '0' && gbk[offset + 1] <= '9' ? 4 : 2;
  offset += length;
  return std::string_view(gbk).substr(offset - length, length);
}

TEST(TextBridge, CharactersHaveTheirStandardBytes) {
  // Each character has the bytes that iconv gives it in code page 936, else those of GB18030; except
  // private-use characters that GB18030 here gives none, and ideographs whose GB18030 pair code page
  // 936 gives another character.
  const std::u32string all = everyCharacter([](char32_t) { return true; });
  const std::string ours = losslessUtf8ToGbk(utf8(all));
  const Iconv toCp936("CP936", "UTF-32LE");
  const Iconv toGb18030("GB18030", "UTF-32LE");
  const Iconv fromGb18030("UTF-32LE", "GB18030");
  const std::string supplementary = toGb18030(utf32(all.substr(all.find(0x10000))));
  ASSERT_FALSE(supplementary.empty());
  std::u32string different;
  size_t at = 0;
  size_t supplementaryAt = 0;
  for (const char32_t c : all) {
    const std::string_view mine = nextCharacter(ours, at);
    std::string expected;
    if (c >= 0x10000) {
      expected = nextCharacter(supplementary, supplementaryAt);
    } else {
      expected = toCp936(utf32(std::u32string(1, c)));
      if (expected.empty()) expected = toGb18030(utf32(std::u32string(1, c)));
    }
    if (mine != expected) {
      different += c;
      // GB18030 reads the ideographs' bytes as them, and leaves those of the private-use ones unassigned.
      EXPECT_EQ(fromGb18030(std::string(mine)), c >= 0x10000 ? utf32(std::u32string(1, c)) : "");
    }
  }
  EXPECT_EQ(at, ours.size());
  EXPECT_EQ(different,
            U"\uE78D\uE78E\uE78F\uE790\uE791\uE792\uE793\uE794\uE795\uE796"
            U"\uE816\uE817\uE818\uE81E\uE826\uE82B\uE82C\uE831\uE832\uE83B\uE843\uE854\uE855\uE864"
            U"\U00020087\U00020089\U000200CC\U000215D7\U0002298F\U000241FE");
}

}  // namespace
