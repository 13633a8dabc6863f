#include "cipher/cli/cli_sealed.h"

#include <cerrno>

#include "cipher/sealed/sealed_stream.h"

namespace {

ExitStatus sealFailed(const std::string& what, SealStatus status) {
  return fail(ExitStatus::sealFailed, what + sealStatusMessage(status));
}

ExitStatus unsealFailed(const std::string& inputPath, SealStatus status, const std::string& where = {}) {
  return fail(ExitStatus::sealFailed, inputName(inputPath) + ": " + sealStatusMessage(status) + where);
}

// The encoding of the text of a sealed regular file, whose first bytes are start, from a first pass
// that opens it only until the encoding shows; then the reading goes back to where it stood. A file
// that does not open at its header stops here; one damaged further on is left to the pass that writes,
// which reports it as it would without this one.
Stop judgeEncoding(Input& input, const std::string& inputPath, const std::string& start, std::string_view passphrase,
                   DecipheredText& text) {
  const int64_t resume = inputPosition(input.fd);
  if (resume < 0) return {};
  Unsealer unsealer(passphrase);
  EncodingScan scan;
  std::string bytes = start;
  std::string plain;
  for (bool atEnd = false;;) {
    const SealStatus status = atEnd ? unsealer.finish(plain) : unsealer.write(bytes, plain);
    if (status != SealStatus::done && !unsealer.headerOpened()) return unsealFailed(inputPath, status);
    feedEncodingScan(scan, plain);
    plain.clear();
    if ((text.encoding = encodingOfScan(scan, atEnd)) || status != SealStatus::done) break;
    bytes.resize(sealedPieceSize);
    const ssize_t n = readInput(input.fd, bytes.data(), bytes.size());
    if (n < 0) return inputFailed(inputPath, errno);
    bytes.resize(size_t(n));
    atEnd = n == 0;
  }
  if (!seekInput(input.fd, resume)) return inputFailed(inputPath, errno);
  return {};
}

}  // namespace

ExitStatus sealInto(Output& output, std::string_view passphrase, int workFactor, bool armor, const PlainSource& next) {
  Sealer sealer;
  std::string sealed;
  const SealStatus started = sealer.start(passphrase, sealed, workFactor ? workFactor : defaultWorkFactor, armor);
  if (started != SealStatus::done) return sealFailed("cannot seal: ", started);
  std::string piece;
  for (bool atEnd = false; !atEnd;) {
    if (const SaveError error = output.write(sealed.data(), sealed.size()); error.number)
      return outputFailed(output.path, error);
    sealed.clear();
    if (const Stop stop = next(piece, atEnd)) return *stop;
    sealer.write(piece, sealed);
    if (atEnd) sealer.finish(sealed);
  }
  if (const SaveError error = output.write(sealed.data(), sealed.size()); error.number)
    return outputFailed(output.path, error);
  if (const SaveError error = output.commit(); error.number) return outputFailed(output.path, error);
  return ExitStatus::done;
}

ExitStatus unsealInto(Input& input, const std::string& inputPath, std::string start, Output& output,
                      std::string_view passphrase, DecipheredText* text) {
  if (text)
    if (const Stop stop = judgeEncoding(input, inputPath, start, passphrase, *text)) return *stop;
  Unsealer unsealer(passphrase);
  std::string bytes = std::move(start);
  std::string plain;
  for (bool atEnd = false;;) {
    const SealStatus status = atEnd ? unsealer.finish(plain) : unsealer.write(bytes, plain);
    // The bytes of chunks that checked out go on even when a later one failed: standard output
    // receives every verified chunk, and a file output is dropped anyway.
    if (text) plain = takeDecipheredText(*text, plain, atEnd || status != SealStatus::done);
    if (const SaveError error = output.write(plain.data(), plain.size()); error.number)
      return outputFailed(output.path, error);
    plain.clear();
    if (status != SealStatus::done) {
      const std::string where = output.toStandardOutput() && unsealer.headerOpened()
                                    ? " (standard output holds the text up to there, incomplete)"
                                    : "";
      return unsealFailed(inputPath, status, where);
    }
    if (atEnd) break;
    bytes.resize(sealedPieceSize);
    const ssize_t n = readInput(input.fd, bytes.data(), bytes.size());
    if (n < 0) return inputFailed(inputPath, errno);
    bytes.resize(size_t(n));
    atEnd = n == 0;
  }
  if (const SaveError error = output.commit(); error.number) return outputFailed(output.path, error);
  return ExitStatus::done;
}
