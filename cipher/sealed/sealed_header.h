#pragma once
// The age header of a passphrase file: its making, and its reading with every rule of the format
// enforced before scrypt runs and the MAC checked before any payload.
//
//   age-encryption.org/v1
//   -> scrypt SALT WORKFACTOR
//   BODY
//   --- MAC
#include <cstddef>
#include <string>
#include <string_view>

#include "cipher/sealed/sealed.h"
#include "cipher/sealed/sealed_crypto.h"

namespace sealed {

// A header larger than this is refused (every header of a passphrase file is under 200 bytes).
inline constexpr size_t maxHeaderSize = 256 * 1024;

// The one scrypt stanza and the MAC of a header that was read.
struct Header {
  std::string salt;         // 16 bytes
  int workFactor = 0;       // 1 to maxWorkFactor
  std::string body;         // the wrapped file key: 32 bytes
  size_t macInputSize = 0;  // the header's bytes up to and including "---"
  std::string mac;          // 32 bytes
};

// Reads a complete header: done, notPassphraseFile (a well-formed header for other recipients),
// workFactorTooHigh, or headerDamaged. Nothing here costs more than the header's size.
SealStatus parseHeader(std::string_view header, Header& fields);

// The file key of a header that was read: runs scrypt, unwraps the key and checks the MAC over the
// header's bytes. done, wrongPassphrase, headerDamaged (MAC) or outOfMemory.
SealStatus openHeader(std::string_view header, const Header& fields, const Secret& passphrase, Secret& fileKey);

// The header that seals fileKey under passphrase with a fresh salt: done or outOfMemory.
SealStatus makeHeader(const Secret& passphrase, int workFactor, const Secret& fileKey, std::string& header);
// The last line of a header whose bytes up to "---" are given: the MAC under the file key.
bool appendMac(const Secret& fileKey, std::string& header);

}  // namespace sealed
