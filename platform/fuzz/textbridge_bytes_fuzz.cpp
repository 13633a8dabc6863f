// Any bytes across the text bridge and back: through the editor's text (with either line break, read
// as GBK and as UTF-8) and through lossless UTF-8, all give the bytes back unchanged, and the editor's
// text holds none of the characters that its document would take for line breaks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/textbridge.h"
#include "testing/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  for (const TextEncoding encoding : {TextEncoding::gbk, TextEncoding::utf8}) {
    for (const LineBreak lineBreak : {LineBreak::crLf, LineBreak::lf}) {
      const std::u16string text = bytesToEditorText(bytes, encoding, lineBreak);
      FUZZ_CHECK(text.size() <= bytes.size());
      FUZZ_CHECK(text.find_first_of(u"\r\n\uFDD0\uFDD1") == std::u16string::npos);
      FUZZ_CHECK(editorTextToBytes(text, encoding, lineBreak) == bytes);
    }
  }

  FUZZ_CHECK(losslessUtf8ToGbk(gbkToLosslessUtf8(bytes)) == bytes);
  return 0;
}
