// decrypt --utf8 on real files and pipes, legacy and sealed: a text the window reads as UTF-8 comes back
// byte for byte, a GBK text is converted, and a pipe is judged by its first MiB.
#include <string>
#include <vector>

#include "cipher/cli/tests/cipher_tool.h"
#include "platform/textbridge.h"

namespace {

const std::string secret = "QUORLIN_PASSPHRASE=correct horse";
const std::string mark = "\xEF\xBB\xBF";
const std::string utf8 = "你好，世界! Grüße 😀\r\n";
const std::string gbk = "\xD6\xD0\xCE\xC4 \xC1\xAA\xCD\xA8\r\n";  // "中文 联通"
constexpr size_t mebibyte = 1 << 20;

class Utf8CipherTool : public CipherTool {
 protected:
  // The text encrypted, legacy under the password 7 or sealed, as the file "in".
  void encrypt(const std::string& text, bool sealed) {
    if (!sealed) {
      writeBytes(file("in"), enciphered(text, 7));
      return;
    }
    writeBytes(file("plain"), text);
    const Result r = run({"seal", "--force", "--work-factor=10", file("plain"), file("in")}, {}, {secret});
    ASSERT_EQ(r.code, 0) << r.err;
  }
  // decrypt --utf8 of "in", named or from standard input, to standard output.
  Result decrypt(bool fromStandardInput) {
    return run({"decrypt", "--utf8", "-p", "7", fromStandardInput ? "-" : file("in"), "-"},
               fromStandardInput ? readBytes(file("in")) : std::string(), {secret});
  }
};

// Short texts, whole within the part a pipe holds back, come out the same from a file and a pipe.
TEST_F(Utf8CipherTool, Utf8PassesThroughAndGbkIsConverted) {
  const std::string longUtf8 = [] {
    std::string text;
    while (text.size() < 3 * mebibyte) text += utf8;
    return text;
  }();
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {utf8, utf8},
      {mark + utf8, mark + utf8},
      {mark + gbk, mark + gbk},  // the mark decides, whatever follows
      {gbk, "中文 联通\r\n"},
      {"\xC1\xAA\xCD\xA8", "联通"},  // its C1 AA would be an overlong form
      {"plain ASCII\n", "plain ASCII\n"},
      {utf8.substr(0, 5), gbkToLosslessUtf8(utf8.substr(0, 5))},  // a character cut at the end
      {longUtf8, longUtf8},
      // A file is judged whole: one GBK character after megabytes of UTF-8 makes it all GBK.
      {longUtf8 + gbk, gbkToLosslessUtf8(longUtf8 + gbk)},
  };
  for (const bool sealed : {false, true}) {
    for (const auto& c : cases) {
      encrypt(c.text, sealed);
      for (const bool piped : {false, true}) {
        if (piped && c.text.size() > mebibyte) continue;
        pipeInput = piped;
        const Result r = decrypt(piped);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(r.out == c.expected) << (sealed ? "sealed " : "legacy ") << (piped ? "piped " : "") << c.text.size()
                                         << " bytes: " << c.text.substr(0, 16);
      }
    }
  }
  // Into a file, through the same first pass.
  encrypt(mark + utf8, true);
  const Result r = run({"decrypt", "--utf8", file("in"), file("out")}, {}, {secret});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(readBytes(file("out")), mark + utf8);
}

// A pipe cannot be read twice: its first MiB decides, and a text that turns out otherwise further on
// is written as chosen, with a warning.
TEST_F(Utf8CipherTool, PipeIsJudgedByItsFirstMebibyte) {
  std::string longUtf8;
  while (longUtf8.size() < 2 * mebibyte) longUtf8 += utf8;
  const std::string longAscii(mebibyte + 10, 'a');
  const struct {
    std::string text;
    std::string expected;
    bool warned;
  } cases[] = {
      {longUtf8, longUtf8, false},
      {longUtf8 + gbk, longUtf8 + gbk, true},  // written unchanged, nothing lost
      {longAscii + gbk, longAscii + "中文 联通\r\n", false},
      {longAscii + utf8, gbkToLosslessUtf8(longAscii + utf8), true},
      {mark + longAscii + gbk, mark + longAscii + gbk, false},
  };
  pipeInput = true;
  for (const bool sealed : {false, true}) {
    for (const auto& c : cases) {
      encrypt(c.text, sealed);
      const Result r = decrypt(true);
      EXPECT_EQ(r.code, 0) << r.err;
      EXPECT_TRUE(r.out == c.expected) << (sealed ? "sealed " : "legacy ") << c.text.substr(c.text.size() - 8);
      EXPECT_EQ(r.err.find("first 1 MiB") != std::string::npos, c.warned) << r.err;
    }
  }
}

}  // namespace
