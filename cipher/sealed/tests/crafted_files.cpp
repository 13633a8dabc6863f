/*
 * Builds sealed files by hand from the library's own pieces, under one fixed file key, salt and
 * payload nonce. Headers and payloads therefore get right MACs and tags whatever their structure.
 * header(stanza()) followed by payload(...) opens with passphrase.
 */
#include "cipher/sealed/tests/crafted_files.h"

#include "cipher/sealed/sealed_crypto.h"
#include "cipher/sealed/sealed_header.h"

using namespace sealed;

namespace crafted {

namespace {

const Secret& fileKey() {
  // Built once and returned by reference, since a Secret cannot be copied.
  static const Secret key(std::string_view("0123456789abcdef"));
  return key;
}

// Both are 16 characters long: saltSize and payloadNonceSize.
constexpr std::string_view salt = "salt of sixteen!";
constexpr std::string_view nonce = "nonce, 16 bytes.";

}  // namespace

std::string stanza(int workFactor) {
  const Secret secret(passphrase);
  Secret wrapKey(keySize);
  scryptKey(secret, salt, workFactor, wrapKey);
  ChunkCipher wrap;
  wrap.setKey(wrapKey);
  std::string body(fileKeySize + tagSize, '\0');
  wrap.seal(0, false, reinterpret_cast<const char*>(fileKey().data()), fileKeySize, body.data());
  return "-> scrypt " + encodeBase64(salt) + " " + std::to_string(workFactor) + "\n" + encodeBase64(body) + "\n";
}

std::string header(std::string_view text) {
  std::string bytes(text);
  // text must end in LF for "---" to start the MAC line.
  bytes += "---";
  appendMac(fileKey(), bytes);
  return bytes;
}

// Chunks keep whatever size and flag they are given, so a final chunk may be followed by more, or
// one chunk may exceed chunkSize.
std::string payload(const std::vector<Chunk>& chunks) {
  Secret payloadKey(keySize);
  deriveKey(fileKey(), nonce, "payload", payloadKey);
  ChunkCipher cipher;
  cipher.setKey(payloadKey);
  std::string bytes(nonce);
  for (size_t index = 0; index < chunks.size(); ++index) {
    const std::string& plain = chunks[index].plain;
    std::string sealedChunk(plain.size() + tagSize, '\0');
    cipher.seal(index, chunks[index].final, plain.data(), plain.size(), sealedChunk.data());
    bytes += sealedChunk;
  }
  return bytes;
}

}  // namespace crafted
