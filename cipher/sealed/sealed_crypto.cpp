#include "cipher/sealed/sealed_crypto.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace sealed {

void initCrypto() {
  static std::once_flag once;
  std::call_once(once, [] {
    gcry_check_version(nullptr);
    // Secure memory is locked where the system lets us and plain memory otherwise; either way it is
    // wiped on release, so the warning about unlocked memory would only alarm.
    gcry_control(GCRYCTL_DISABLE_SECMEM_WARN);
    gcry_control(GCRYCTL_INIT_SECMEM, 256 * 1024, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  });
}

Secret::Secret(size_t size) : data_(nullptr), size_(size), secure_(true) {
  initCrypto();
  data_ = static_cast<unsigned char*>(gcry_malloc_secure(size ? size : 1));
  if (data_) return;
  secure_ = false;
  data_ = static_cast<unsigned char*>(std::malloc(size ? size : 1));
}

Secret::~Secret() {
  if (secure_) {
    gcry_free(data_);  // wipes secure memory
    return;
  }
  // Volatile stores, which the compiler may not drop as dead.
  volatile unsigned char* bytes = data_;
  for (size_t i = 0; data_ && i < size_; ++i) bytes[i] = 0;
  std::free(data_);
}

Secret::Secret(std::string_view bytes) : Secret(bytes.size()) {
  if (data_ && !bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
}

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// An HMAC-SHA-256 handle, in secure memory while there is some; libgcrypt wipes either kind on close.
bool openMac(gcry_mac_hd_t* handle) {
  return !gcry_mac_open(handle, GCRY_MAC_HMAC_SHA256, GCRY_MAC_FLAG_SECURE, nullptr) ||
         !gcry_mac_open(handle, GCRY_MAC_HMAC_SHA256, 0, nullptr);
}

bool hmac(const void* key, size_t keySize, std::string_view data, std::string_view more, unsigned char* out) {
  gcry_mac_hd_t handle;
  if (!openMac(&handle)) return false;
  size_t length = 32;
  const bool ok = !gcry_mac_setkey(handle, key, keySize) && !gcry_mac_write(handle, data.data(), data.size()) &&
                  !gcry_mac_write(handle, more.data(), more.size()) && !gcry_mac_read(handle, out, &length);
  gcry_mac_close(handle);
  return ok;
}

void chunkNonce(uint64_t index, bool final, unsigned char nonce[12]) {
  std::memset(nonce, 0, 12);
  for (int i = 10; i >= 3 && index; --i, index >>= 8) nonce[i] = static_cast<unsigned char>(index);
  nonce[11] = final ? 1 : 0;
}

}  // namespace

bool isBase64Char(char c) { return base64Value(c) >= 0; }

std::string encodeBase64(std::string_view bytes, bool padded) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) text += alphabet[(v >> shift) & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest) {
    uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    text += alphabet[v >> 18];
    text += alphabet[(v >> 12) & 63];
    if (rest == 2) text += alphabet[(v >> 6) & 63];
    if (padded) text.append(3 - rest, '=');
  }
  return text;
}

bool decodeBase64(std::string_view text, std::string& bytes) {
  if (text.size() % 4 == 1) return false;
  bytes.clear();
  bytes.reserve(text.size() / 4 * 3 + 2);
  uint32_t v = 0;
  int bits = 0;
  for (char c : text) {
    const int value = base64Value(c);
    if (value < 0) return false;
    v = (v << 6 | value) & 0xffffff;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>(v >> bits);
    }
  }
  // The bits left over must be zero: another text with the same bytes would be a second encoding.
  return (v & ((1u << bits) - 1)) == 0;
}

bool deriveKey(const Secret& fileKey, std::string_view salt, std::string_view info, Secret& key) {
  // An empty HMAC key is padded to the block with zero bytes, as 32 zero bytes are.
  static constexpr unsigned char zeros[32] = {};
  Secret extracted(32);
  if (!extracted.ok() || !key.ok() || key.size() != keySize) return false;
  const bool ok = hmac(salt.empty() ? zeros : static_cast<const void*>(salt.data()),
                       salt.empty() ? sizeof zeros : salt.size(), fileKey.view(), {}, extracted.data()) &&
                  hmac(extracted.data(), extracted.size(), info, "\x01", key.data());
  return ok;
}

std::string headerMac(const Secret& headerKey, std::string_view data) {
  unsigned char mac[32];
  if (!hmac(headerKey.data(), headerKey.size(), data, {}, mac)) return {};
  return std::string(reinterpret_cast<const char*>(mac), sizeof mac);
}

bool headerMacMatches(const Secret& headerKey, std::string_view data, std::string_view mac) {
  gcry_mac_hd_t handle;
  if (!openMac(&handle)) return false;
  // gcry_mac_verify compares in constant time.
  const bool ok = !gcry_mac_setkey(handle, headerKey.data(), headerKey.size()) &&
                  !gcry_mac_write(handle, data.data(), data.size()) && !gcry_mac_verify(handle, mac.data(), mac.size());
  gcry_mac_close(handle);
  return ok;
}

bool ChunkCipher::setKey(const Secret& key) {
  initCrypto();
  // In ordinary memory, which libgcrypt wipes on close: a stream keeps one for each thread as long as it
  // lives, and the secure pool is kept for the keys and for scrypt's own secrets.
  if (!handle_ && gcry_cipher_open(&handle_, GCRY_CIPHER_CHACHA20, GCRY_CIPHER_MODE_POLY1305, 0)) return false;
  return !gcry_cipher_setkey(handle_, key.data(), key.size());
}

void ChunkCipher::seal(uint64_t index, bool final, const char* in, size_t size, char* out) {
  unsigned char nonce[12];
  chunkNonce(index, final, nonce);
  gcry_cipher_setiv(handle_, nonce, sizeof nonce);
  gcry_cipher_final(handle_);
  gcry_cipher_encrypt(handle_, out, size, in, size);
  gcry_cipher_gettag(handle_, out + size, tagSize);
}

bool ChunkCipher::open(uint64_t index, bool final, const char* in, size_t size, char* out) {
  if (size < tagSize) return false;
  const size_t plainSize = size - tagSize;
  unsigned char nonce[12];
  chunkNonce(index, final, nonce);
  gcry_cipher_setiv(handle_, nonce, sizeof nonce);
  gcry_cipher_final(handle_);
  // libgcrypt deciphers before it knows the tag: those bytes are wiped unless the tag checks out.
  if (!gcry_cipher_decrypt(handle_, out, plainSize, in, plainSize) &&
      !gcry_cipher_checktag(handle_, in + plainSize, tagSize))
    return true;
  std::memset(out, 0, plainSize);
  return false;
}

SealStatus scryptKey(const Secret& passphrase, std::string_view salt, int workFactor, Secret& key) {
  initCrypto();
  std::string labelled(scryptLabel);
  labelled += salt;
  if (!passphrase.ok() || !key.ok()) return SealStatus::outOfMemory;
  const gpg_error_t error = gcry_kdf_derive(passphrase.data(), passphrase.size(), GCRY_KDF_SCRYPT, 1 << workFactor,
                                            labelled.data(), labelled.size(), 1, key.size(), key.data());
  return error ? SealStatus::outOfMemory : SealStatus::done;
}

void randomize(unsigned char* bytes, size_t size) {
  initCrypto();
  gcry_randomize(bytes, size, GCRY_STRONG_RANDOM);
}

}  // namespace sealed
