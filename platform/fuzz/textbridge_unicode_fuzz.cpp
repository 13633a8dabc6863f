// Unicode across the text bridge and back: every three bytes of the input name a scalar value, and the
// text of them comes back unchanged through GBK, both as the editor's text (without the characters
// its document never holds) and as lossless UTF-8, and as the editor's text through UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/utf.h"
#include "platform/textbridge.h"
#include "testing/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  std::string utf8;
  for (size_t i = 0; i + 3 <= size; i += 3) {
    const char32_t c = (char32_t(data[i]) << 16 | char32_t(data[i + 1]) << 8 | data[i + 2]) % 0x110000;
    if (c == 0 || isSurrogate(c)) continue;
    char buffer[4];
    utf8.append(buffer, putUtf8(c, buffer));
    if (c == '\r' || c == '\n' || c == 0xFDD0 || c == 0xFDD1) continue;
    char16_t units[2];
    text.append(units, putUtf16(c, units));
  }

  FUZZ_CHECK(gbkToEditorText(editorTextToGbk(text)) == text);
  FUZZ_CHECK(bytesToEditorText(editorTextToBytes(text, TextEncoding::utf8), TextEncoding::utf8) == text);
  FUZZ_CHECK(gbkToLosslessUtf8(losslessUtf8ToGbk(utf8)) == utf8);
  return 0;
}
