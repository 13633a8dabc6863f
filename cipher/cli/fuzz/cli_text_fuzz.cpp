// quorlin-cipher --utf8's conversions over input that arrives in pieces of any sizes: the pieces
// convert exactly as the whole text does, no more than three bytes ever wait for the next piece, and
// GBK taken to UTF-8 and back in pieces is the same GBK.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cipher/cli/cli_text.h"
#include "platform/textbridge.h"
#include "testing/fuzz_support.h"

namespace {

using Take = std::string (*)(std::string&, bool);

// text fed to take in pieces of the sizes that sizes' bytes give (0 to 15), the rest as a last one.
std::string inPieces(const std::string& text, const std::string& sizes, Take take) {
  std::string pending;
  std::string out;
  size_t at = 0;
  for (const char size : sizes) {
    const size_t n = std::min(size_t(static_cast<unsigned char>(size) % 16), text.size() - at);
    pending.append(text, at, n);
    at += n;
    out += take(pending, false);
    FUZZ_CHECK(pending.size() <= 3);
  }
  pending.append(text, at);
  out += take(pending, true);
  FUZZ_CHECK(pending.empty());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string sizes = in.ConsumeRandomLengthString(256);
  const std::string text = in.ConsumeRemainingBytesAsString();

  const std::string utf8 = inPieces(text, sizes, takeGbkAsUtf8);
  FUZZ_CHECK(utf8 == gbkToLosslessUtf8(text));
  FUZZ_CHECK(inPieces(text, sizes, takeUtf8AsGbk) == losslessUtf8ToGbk(text));
  FUZZ_CHECK(inPieces(utf8, sizes, takeUtf8AsGbk) == text);
  return 0;
}
