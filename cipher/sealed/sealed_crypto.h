#pragma once
// The pieces of the age format over libgcrypt: secrets in its secure memory, canonical base64, HMAC and
// HKDF-SHA-256, ChaCha20-Poly1305 chunks with the STREAM nonces, and the scrypt stanza's key wrap.
// Internal to the sealed library (and its tests, which build damaged files with them).
#include <gcrypt.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cipher/sealed/sealed.h"

namespace sealed {

inline constexpr size_t fileKeySize = 16;
inline constexpr size_t keySize = 32;
inline constexpr size_t tagSize = 16;
inline constexpr size_t saltSize = 16;
inline constexpr size_t payloadNonceSize = 16;
inline constexpr size_t chunkSize = 64 * 1024;
inline constexpr size_t sealedChunkSize = chunkSize + tagSize;
inline constexpr std::string_view versionLine = "age-encryption.org/v1\n";
inline constexpr std::string_view scryptLabel = "age-encryption.org/v1/scrypt";

// Starts libgcrypt once per process, with a secure memory pool of 256 KiB.
void initCrypto();

// Bytes in libgcrypt's secure memory, wiped when freed. Its pool is small and grows only for allocations
// that may end the process, so a secret too large for it (a long passphrase, many streams at once)
// lives in ordinary memory, wiped on release all the same. data() is null when no memory could be had.
class Secret {
 public:
  explicit Secret(size_t size);
  explicit Secret(std::string_view bytes);
  ~Secret();
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  unsigned char* data() const { return data_; }
  size_t size() const { return size_; }
  bool ok() const { return data_ != nullptr; }
  std::string_view view() const { return {reinterpret_cast<const char*>(data_), size_}; }

 private:
  unsigned char* data_;
  size_t size_;
  bool secure_;
};

// Standard base64. Without padding the encoding is canonical age base64; decodeBase64 takes only that
// (no '=', unused bits zero) and gives false otherwise.
std::string encodeBase64(std::string_view bytes, bool padded = false);
bool decodeBase64(std::string_view text, std::string& bytes);
bool isBase64Char(char c);

// HKDF-SHA-256 (RFC 5869) with 32 bytes out: the header key (salt empty, "header") and the payload key
// (salt the payload nonce, "payload") of a file key. False when secure memory ran out.
bool deriveKey(const Secret& fileKey, std::string_view salt, std::string_view info, Secret& key);
// HMAC-SHA-256 of data under a 32-byte key, and its check in constant time.
std::string headerMac(const Secret& headerKey, std::string_view data);
bool headerMacMatches(const Secret& headerKey, std::string_view data, std::string_view mac);

// ChaCha20-Poly1305 under one key, for one thread: the payload's chunks or the stanza's body.
class ChunkCipher {
 public:
  ChunkCipher() = default;
  ~ChunkCipher() { gcry_cipher_close(handle_); }
  ChunkCipher(const ChunkCipher&) = delete;
  ChunkCipher& operator=(const ChunkCipher&) = delete;
  bool setKey(const Secret& key);
  // Seals size bytes of in to out (size + tagSize bytes) under the STREAM nonce of chunk index.
  void seal(uint64_t index, bool final, const char* in, size_t size, char* out);
  // Opens a sealed chunk (tag included) into out (size - tagSize bytes). On a wrong tag out is wiped and
  // the result is false: nothing deciphered is ever left there.
  bool open(uint64_t index, bool final, const char* in, size_t size, char* out);

 private:
  gcry_cipher_hd_t handle_ = nullptr;
};

// scrypt (N = 2^workFactor, r = 8, p = 1) of the passphrase with the age label and salt: the key that
// wraps the file key. done, or outOfMemory when scrypt could not allocate.
SealStatus scryptKey(const Secret& passphrase, std::string_view salt, int workFactor, Secret& key);

// Random bytes from libgcrypt's strong generator.
void randomize(unsigned char* bytes, size_t size);

}  // namespace sealed
