#include "cipher/cli/cli_sealed.h"

#include <cerrno>

#include "cipher/cli/cli_text.h"
#include "cipher/sealed/sealed_stream.h"

namespace {

ExitStatus sealFailed(const std::string& what, SealStatus status) {
  return fail(ExitStatus::sealFailed, what + sealStatusMessage(status));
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
                      std::string_view passphrase, bool utf8) {
  Unsealer unsealer(passphrase);
  std::string bytes = std::move(start);
  std::string plain;
  std::string pending;  // --utf8: text whose last character may still be cut
  for (bool atEnd = false;;) {
    const SealStatus status = atEnd ? unsealer.finish(plain) : unsealer.write(bytes, plain);
    // The bytes of chunks that checked out go on even when a later one failed: standard output
    // receives every verified chunk, and a file output is dropped anyway.
    if (utf8) {
      pending += plain;
      plain = takeGbkAsUtf8(pending, atEnd || status != SealStatus::done);
    }
    if (const SaveError error = output.write(plain.data(), plain.size()); error.number)
      return outputFailed(output.path, error);
    plain.clear();
    if (status != SealStatus::done) {
      const std::string where = output.toStandardOutput() && unsealer.headerOpened()
                                    ? " (standard output holds the text up to there, incomplete)"
                                    : "";
      return fail(ExitStatus::sealFailed, inputName(inputPath) + ": " + sealStatusMessage(status) + where);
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
