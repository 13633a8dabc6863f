#include <windows.h>

#include <memory>
#include <string>

#include "platform/gbk_codec.h"

namespace {

constexpr UINT gb18030 = 54936;

// The lone BMP character from 0x80 on, not a surrogate, that the code page makes of bytes, refusing
// bytes it does not map; or noCharacter.
char32_t decodeOne(UINT codePage, const std::string& bytes) {
  wchar_t out[2];
  const int units = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), out, 2);
  if (units != 1) return noCharacter;
  const char32_t code = out[0];
  return code >= 0x80 && !isSurrogate(code) ? code : noCharacter;
}

// The code page's bytes for c without a default character; empty when it has none.
std::string encodeOne(UINT codePage, char32_t c) {
  const wchar_t in = wchar_t(c);
  char out[8];
  BOOL defaulted = FALSE;
  // GB18030 takes no default-character arguments: it has bytes for every character.
  const int size = WideCharToMultiByte(codePage, 0, &in, 1, out, sizeof out, nullptr,
                                       codePage == gb18030 ? nullptr : &defaulted);
  return size <= 0 || defaulted ? std::string() : std::string(out, size_t(size));
}

std::string packedBytes(uint32_t packed, size_t length) {
  std::string bytes;
  for (size_t k = length; k-- > 0;) bytes += char(packed >> (8 * k) & 0xFF);
  return bytes;
}

std::unique_ptr<const GbkCodecTables> buildTables() {
  auto t = std::make_unique<GbkCodecTables>();
  for (char32_t c = 1; c < 0x80; ++c) t->charBytes[c] = c;
  t->charBytes[0x20AC] = 0x80;
  for (const UINT codePage : {UINT(936), gb18030}) {
    for (uint32_t lead = 0x81; lead <= 0xFE; ++lead) {
      for (uint32_t trail = 0x40; trail <= 0xFE; ++trail) {
        const uint32_t code = lead << 8 | trail;
        if (trail == 0x7F || t->pairChar[code] != 0) continue;
        const std::string pair = packedBytes(code, 2);
        const char32_t c = decodeOne(codePage, pair);
        if (c == noCharacter || t->charBytes[c] != 0 || encodeOne(codePage, c) != pair) continue;
        t->pairChar[code] = char16_t(c);
        t->charBytes[c] = code;
      }
    }
  }
  for (uint32_t index = 0; index < bmpFourCount; ++index) {
    const uint32_t four = fourBytesAt(index);
    const char32_t c = decodeOne(gb18030, packedBytes(four, 4));
    if (c == noCharacter || t->charBytes[c] != 0) continue;
    t->fourChar[index] = char16_t(c);
    t->charBytes[c] = four;
  }
  for (char32_t c = 0x80; c <= 0xFFFF; ++c)
    if (t->charBytes[c] == 0 && !isSurrogate(c)) t->charBytes[c] = fourBytesAt(beyondUnicode + c);
  return t;
}

}  // namespace

const GbkCodecTables& gbkCodecTables() {
  static const std::unique_ptr<const GbkCodecTables> built = buildTables();
  return *built;
}
