// The sealed format's readers over any bytes: a header read as valid holds a 16-byte salt, a 32-byte
// body and a work factor scrypt may be asked for; armour read in pieces of any sizes gives what it gives
// whole; and any bytes written in armour, in any pieces, read back as themselves.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cipher/sealed/sealed_armor.h"
#include "cipher/sealed/sealed_header.h"
#include "testing/fuzz_support.h"

namespace {

// bytes cut in pieces of the sizes that sizes' bytes give (0 to 255), the rest as a last one.
template <class Take>
void inPieces(const std::string& bytes, const std::string& sizes, Take take) {
  size_t at = 0;
  for (const char size : sizes) {
    const size_t n = std::min(size_t(static_cast<unsigned char>(size)), bytes.size() - at);
    take(std::string_view(bytes).substr(at, n));
    at += n;
  }
  take(std::string_view(bytes).substr(at));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string sizes = in.ConsumeRandomLengthString(64);
  const std::string bytes = in.ConsumeRemainingBytesAsString();

  sealed::Header header;
  if (sealed::parseHeader(bytes, header) == SealStatus::done) {
    FUZZ_CHECK(header.salt.size() == sealed::saltSize && header.body.size() == 32 && header.mac.size() == 32);
    FUZZ_CHECK(header.workFactor >= 1 && header.workFactor <= maxWorkFactor);
    FUZZ_CHECK(bytes.compare(header.macInputSize - 3, 3, "---") == 0);
  }

  sealed::ArmorReader whole, pieces;
  std::string wholeBytes, pieceBytes;
  const bool wholeRead = whole.write(bytes, wholeBytes) && whole.finish(wholeBytes);
  bool piecesRead = true;
  inPieces(bytes, sizes, [&](std::string_view piece) { piecesRead = piecesRead && pieces.write(piece, pieceBytes); });
  piecesRead = piecesRead && pieces.finish(pieceBytes);
  FUZZ_CHECK(wholeRead == piecesRead);
  if (wholeRead) FUZZ_CHECK(wholeBytes == pieceBytes);

  sealed::ArmorWriter writer;
  std::string armoured, back;
  writer.start(armoured);
  inPieces(bytes, sizes, [&](std::string_view piece) { writer.write(piece, armoured); });
  writer.finish(armoured);
  sealed::ArmorReader reader;
  FUZZ_CHECK(reader.write(armoured, back) && reader.finish(back));
  FUZZ_CHECK(back == bytes);
  return 0;
}
