#include "cipher/sealed/sealed.h"

#include <new>

#include "cipher/sealed/sealed_armor.h"
#include "cipher/sealed/sealed_crypto.h"
#include "cipher/sealed/sealed_stream.h"

bool isSealed(std::string_view bytes) {
  // A header whose line ends became CR LF on the way is still a sealed file, one that says it is damaged.
  return bytes.starts_with(sealed::versionLine) || bytes.starts_with("age-encryption.org/v1\r\n") ||
         bytes.starts_with(sealed::armorBegin);
}

SealStatus sealBytes(std::string_view plain, std::string_view passphrase, std::string& file, int workFactor,
                     bool armor) {
  // A text too large for memory twice over is an outcome to tell, not a crash.
  try {
    Sealer sealer;
    std::string out;
    const size_t sealedSize = plain.size() + (plain.size() / sealed::chunkSize + 1) * sealed::tagSize + 256;
    out.reserve(armor ? sealedSize / 48 * 65 + 128 : sealedSize);
    const SealStatus status = sealer.start(passphrase, out, workFactor, armor);
    if (status != SealStatus::done) return status;
    sealer.write(plain, out);
    sealer.finish(out);
    file = std::move(out);
    return SealStatus::done;
  } catch (const std::bad_alloc&) {
    return SealStatus::outOfMemory;
  }
}

SealStatus unsealBytes(std::string_view file, std::string_view passphrase, std::string& plain) {
  try {
    Unsealer unsealer(passphrase);
    std::string out;
    out.reserve(file.size());
    SealStatus status = unsealer.write(file, out);
    if (status == SealStatus::done) status = unsealer.finish(out);
    if (status == SealStatus::done) plain = std::move(out);
    return status;
  } catch (const std::bad_alloc&) {
    return SealStatus::outOfMemory;
  }
}

const char* sealStatusMessage(SealStatus status) {
  switch (status) {
    case SealStatus::done: return "done";
    case SealStatus::wrongPassphrase: return "wrong passphrase";
    case SealStatus::notPassphraseFile: return "not a passphrase file: it is sealed to other recipients";
    case SealStatus::headerDamaged: return "header damaged or altered";
    case SealStatus::payloadDamaged: return "payload damaged, altered or cut short";
    case SealStatus::workFactorTooHigh: return "the file asks for more scrypt work than this program allows";
    case SealStatus::outOfMemory: return "out of memory";
  }
  return "unknown outcome";
}
