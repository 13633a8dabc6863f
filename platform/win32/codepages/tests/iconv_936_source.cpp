// A tool of the build machine: prints iconv's code page 936, as the Linux backend (platform/iconv)
// converts with it, as C++ source: the character of every one- and two-byte sequence and the bytes of
// every character of the basic plane. The Windows tests hold the system's code page 936 against it.
#include <cstdio>
#include <string>

#include "platform/codepage.h"

namespace {

void printArray(const char* declaration, const unsigned (&values)[65536]) {
  std::printf("%s = {", declaration);
  for (size_t i = 0; i < 65536; ++i) std::printf("%s%u,", i % 16 == 0 ? "\n" : "", values[i]);
  std::printf("};\n\n");
}

unsigned decode[65536], encode[65536];

}  // namespace

int main() {
  // One byte b at b, a pair at lead << 8 | trail (lead 0x81 and above); 0: no single character.
  for (unsigned code = 1; code < 65536; ++code) {
    if (code > 0xFF && code < 0x8100) continue;
    const std::string bytes =
        code > 0xFF ? std::string{char(code >> 8), char(code & 0xFF)} : std::string(1, char(code));
    const std::u16string wide = codePageToWide(CP_GBK, bytes);
    if (wide.size() == 1) decode[code] = wide[0];
  }
  // A character's bytes packed first byte highest; 0: the default character.
  for (unsigned c = 1; c < 65536; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    bool usedDefault = false;
    const std::string bytes = wideToCodePage(CP_GBK, std::u16string(1, char16_t(c)), nullptr, &usedDefault);
    if (usedDefault) continue;
    for (const char b : bytes) encode[c] = encode[c] << 8 | static_cast<unsigned char>(b);
  }
  if (decode[0xD6D0] != 0x4E2D) return 1;  // no code page 936 here
  std::printf("// Made by iconv_936_source from iconv's code page 936. Do not edit.\n\n");
  printArray("extern const unsigned iconvDecode936[65536]; const unsigned iconvDecode936[65536]", decode);
  printArray("extern const unsigned iconvEncode936[65536]; const unsigned iconvEncode936[65536]", encode);
  return std::ferror(stdout) ? 1 : 0;
}
