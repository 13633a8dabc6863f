#include <optional>
#include <vector>

#include "cipher/sealed/chunk_pool.h"
#include "cipher/sealed/sealed_armor.h"
#include "cipher/sealed/sealed_crypto.h"
#include "cipher/sealed/sealed_header.h"
#include "cipher/sealed/sealed_stream.h"

using namespace sealed;

struct Unsealer::State {
  explicit State(std::string_view passphrase) { this->passphrase.emplace(passphrase); }

  SealStatus status = SealStatus::done;
  bool started = false, armored = false;
  ArmorReader armor;
  std::string decoded;  // the bytes an armoured piece stands for

  // The header, gathered until its MAC line has come; then the file key until the nonce has.
  std::optional<Secret> passphrase;
  std::string header;
  size_t scanned = 0, lineStart = 0;
  bool headerRead = false, opened = false;
  std::optional<Secret> fileKey;
  std::string nonce;

  ChunkPool pool;
  std::vector<ChunkCipher> ciphers{static_cast<size_t>(pool.threads())};
  Batches batches{sealedChunkSize, 16 * static_cast<size_t>(pool.threads())};
  std::vector<char> checked;  // per chunk of a batch: whether its tag checked out
  uint64_t next = 0;          // the index of the next chunk

  void binary(std::string_view bytes, std::string& plain);
  // Gathers header bytes; returns how many of bytes it took.
  size_t gatherHeader(std::string_view bytes);
  void readHeader();
  void payload(std::string_view bytes, std::string& plain);
  // Opens the chunks of a batch into plain, the last one as final on request, up to the first that fails.
  void open(std::string_view batch, bool final, std::string& plain);
};

Unsealer::Unsealer(std::string_view passphrase) : state_(std::make_unique<State>(passphrase)) {}
Unsealer::~Unsealer() = default;

bool Unsealer::headerOpened() const { return state_->opened; }

SealStatus Unsealer::write(std::string_view bytes, std::string& plain) {
  State& s = *state_;
  if (s.status != SealStatus::done || bytes.empty()) return s.status;
  if (!s.started) {
    s.started = true;
    s.armored = bytes[0] == armorBegin[0];
  }
  if (!s.armored) {
    s.binary(bytes, plain);
    return s.status;
  }
  s.decoded.clear();
  const bool whole = s.armor.write(bytes, s.decoded);
  s.binary(s.decoded, plain);
  if (s.status == SealStatus::done && !whole)
    s.status = s.headerRead ? SealStatus::payloadDamaged : SealStatus::headerDamaged;
  return s.status;
}

SealStatus Unsealer::finish(std::string& plain) {
  State& s = *state_;
  if (s.status != SealStatus::done) return s.status;
  if (s.armored) {
    s.decoded.clear();
    const bool whole = s.armor.finish(s.decoded);
    s.binary(s.decoded, plain);
    if (s.status != SealStatus::done) return s.status;
    if (!whole) return s.status = s.headerRead ? SealStatus::payloadDamaged : SealStatus::headerDamaged;
  }
  if (!s.headerRead) return s.status = SealStatus::headerDamaged;
  // A payload has its nonce and at least one chunk, the final one.
  if (s.nonce.size() < payloadNonceSize || s.batches.rest().empty()) return s.status = SealStatus::payloadDamaged;
  s.open(s.batches.rest(), true, plain);
  return s.status;
}

void Unsealer::State::binary(std::string_view bytes, std::string& plain) {
  if (!headerRead) {
    const size_t taken = gatherHeader(bytes);
    if (status != SealStatus::done || !headerRead) return;
    bytes.remove_prefix(taken);  // what comes after the MAC line is payload
  }
  payload(bytes, plain);
}

size_t Unsealer::State::gatherHeader(std::string_view bytes) {
  const size_t take = std::min(bytes.size(), maxHeaderSize - header.size());
  header.append(bytes.substr(0, take));
  // The version line first, exactly; then only visible ASCII, spaces and LF up to the MAC line's end.
  const size_t known = std::min(header.size(), versionLine.size());
  if (header.compare(0, known, versionLine.substr(0, known)) != 0) {
    status = SealStatus::headerDamaged;
    return take;
  }
  for (; scanned < header.size(); ++scanned) {
    const char c = header[scanned];
    if (c == '\n') {
      if (header.compare(lineStart, 3, "---") == 0) {
        // The header ends here; the bytes after it were taken but belong to the payload.
        const size_t extra = header.size() - (scanned + 1);
        header.resize(scanned + 1);
        headerRead = true;
        readHeader();
        return take - extra;
      }
      lineStart = scanned + 1;
    } else if (c < ' ' || c > '~') {
      status = SealStatus::headerDamaged;
      return take;
    }
  }
  if (header.size() == maxHeaderSize) {
    // Too long for a passphrase file; one that starts with another recipient is that kind of file.
    const std::string scrypt = std::string(versionLine) + "-> scrypt ";
    const bool other = header.starts_with(std::string(versionLine) + "-> ") && !header.starts_with(scrypt);
    status = other ? SealStatus::notPassphraseFile : SealStatus::headerDamaged;
  }
  return take;
}

void Unsealer::State::readHeader() {
  Header fields;
  status = parseHeader(header, fields);
  if (status != SealStatus::done) return;
  fileKey.emplace(fileKeySize);
  status = openHeader(header, fields, *passphrase, *fileKey);
  passphrase.reset();
  opened = status == SealStatus::done;
}

void Unsealer::State::payload(std::string_view bytes, std::string& plain) {
  if (nonce.size() < payloadNonceSize) {
    const size_t take = std::min(bytes.size(), payloadNonceSize - nonce.size());
    nonce.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (nonce.size() < payloadNonceSize) return;
    Secret payloadKey(keySize);
    if (!deriveKey(*fileKey, nonce, "payload", payloadKey)) {
      status = SealStatus::outOfMemory;
      return;
    }
    fileKey.reset();
    for (ChunkCipher& cipher : ciphers)
      if (!cipher.setKey(payloadKey)) status = SealStatus::outOfMemory;
  }
  batches.write(bytes, [&](std::string_view batch) {
    if (status == SealStatus::done) open(batch, false, plain);
  });
}

void Unsealer::State::open(std::string_view batch, bool final, std::string& plain) {
  const size_t count = (batch.size() + sealedChunkSize - 1) / sealedChunkSize;
  const size_t last = batch.size() - (count - 1) * sealedChunkSize;
  const size_t base = plain.size();
  plain.resize(base + (count - 1) * chunkSize + (last > tagSize ? last - tagSize : 0));
  checked.assign(count, 0);
  pool.run(count, [&](size_t chunk, int thread) {
    const bool isFinal = final && chunk + 1 == count;
    const size_t size = chunk + 1 == count ? last : sealedChunkSize;
    // The final chunk is empty only when the whole payload is.
    if (size < tagSize || (isFinal && size == tagSize && next + chunk != 0)) return;
    checked[chunk] = ciphers[thread].open(next + chunk, isFinal, batch.data() + chunk * sealedChunkSize, size,
                                          plain.data() + base + chunk * chunkSize);
  });
  next += count;
  for (size_t chunk = 0; chunk < count; ++chunk) {
    if (!checked[chunk]) {
      plain.resize(base + chunk * chunkSize);
      status = SealStatus::payloadDamaged;
      return;
    }
  }
}
