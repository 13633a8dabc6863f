// Any bytes across the text bridge and back: through the editor's text (with either line break) and
// through lossless UTF-8, both give the bytes back unchanged, and the editor's text holds none of the
// characters that its document would take for line breaks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/textbridge.h"
#include "testing/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  for (const LineBreak lineBreak : {LineBreak::crLf, LineBreak::lf}) {
    const std::u16string text = gbkToEditorText(bytes, lineBreak);
    FUZZ_CHECK(text.size() <= bytes.size());
    FUZZ_CHECK(text.find_first_of(u"\r\n\uFDD0\uFDD1") == std::u16string::npos);
    FUZZ_CHECK(editorTextToGbk(text, lineBreak) == bytes);
  }

  FUZZ_CHECK(losslessUtf8ToGbk(gbkToLosslessUtf8(bytes)) == bytes);
  return 0;
}
