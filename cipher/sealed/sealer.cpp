/*
 * Writes a sealed file. start makes the file key, the header and the payload key, and keys one
 * ChunkCipher for each pool thread. write passes plain bytes through Batches, which hands over
 * batches to seal and holds back the rest. finish seals what is left as the final chunk. Each
 * batch is sealed in parallel straight into its place in out, or into scratch on its way through
 * the armour. write and finish do nothing before a successful start or after finish.
 */
#include <vector>

#include "cipher/sealed/chunk_pool.h"
#include "cipher/sealed/sealed_armor.h"
#include "cipher/sealed/sealed_crypto.h"
#include "cipher/sealed/sealed_header.h"
#include "cipher/sealed/sealed_stream.h"

using namespace sealed;

struct Sealer::State {
  ChunkPool pool;
  // One cipher per pool thread, since a ChunkCipher serves one thread; the thread number that run
  // passes picks it.
  std::vector<ChunkCipher> ciphers{static_cast<size_t>(pool.threads())};
  Batches batches{chunkSize, 16 * static_cast<size_t>(pool.threads())};
  // Counts chunks across all batches, so every chunk of the file gets a distinct nonce.
  uint64_t next = 0;  // the index of the next chunk
  bool armor = false;
  ArmorWriter armorWriter;
  std::string scratch;  // sealed bytes on their way into the armour

  // Seals the chunks of plain (one, empty, for an empty file) to out; the last is final on request.
  void seal(std::string_view plain, bool final, std::string& out);
  void put(std::string_view bytes, std::string& out);
};

Sealer::Sealer() = default;
Sealer::~Sealer() = default;

SealStatus Sealer::start(std::string_view passphrase, std::string& out, int workFactor, bool armor) {
  if (workFactor < 1 || workFactor > maxWorkFactor) return SealStatus::workFactorTooHigh;
  // scrypt would take an empty passphrase, but so would anyone.
  if (passphrase.empty()) return SealStatus::wrongPassphrase;
  // Every failure returns before anything is appended to out, and state_ is replaced only on done.
  auto state = std::make_unique<State>();
  Secret secret(passphrase), fileKey(fileKeySize), payloadKey(keySize);
  if (!secret.ok() || !fileKey.ok()) return SealStatus::outOfMemory;
  randomize(fileKey.data(), fileKey.size());
  std::string header;
  const SealStatus status = makeHeader(secret, workFactor, fileKey, header);
  if (status != SealStatus::done) return status;
  char nonce[payloadNonceSize];
  randomize(reinterpret_cast<unsigned char*>(nonce), sizeof nonce);
  // The payload key is HKDF of the file key, salted with the same 16-byte nonce that is written
  // after the header.
  if (!deriveKey(fileKey, std::string_view(nonce, sizeof nonce), "payload", payloadKey)) return SealStatus::outOfMemory;
  for (ChunkCipher& cipher : state->ciphers)
    if (!cipher.setKey(payloadKey)) return SealStatus::outOfMemory;
  state->armor = armor;
  if (armor) state->armorWriter.start(out);
  state->put(header, out);
  state->put(std::string_view(nonce, sizeof nonce), out);
  state_ = std::move(state);
  return SealStatus::done;
}

void Sealer::write(std::string_view plain, std::string& out) {
  if (!state_) return;
  state_->batches.write(plain, [&](std::string_view batch) { state_->seal(batch, false, out); });
}

void Sealer::finish(std::string& out) {
  if (!state_) return;
  state_->seal(state_->batches.rest(), true, out);
  if (state_->armor) state_->armorWriter.finish(out);
  state_.reset();
}

void Sealer::State::seal(std::string_view plain, bool final, std::string& out) {
  // For example, 65537 bytes give 2 chunks (65536 and 1 bytes) and 65569 sealed bytes. An empty
  // plain still gives one empty chunk, which finish needs for an empty file. Only the last chunk
  // may be short, so a non-final batch must hold whole chunks.
  const size_t count = plain.empty() ? 1 : (plain.size() + chunkSize - 1) / chunkSize;
  std::string& target = armor ? scratch : out;
  if (armor) scratch.clear();
  const size_t base = target.size();
  // The room is made before the pool runs, so threads write into disjoint ranges of a buffer that
  // no longer moves.
  target.resize(base + plain.size() + count * tagSize);
  char* const sealedBytes = target.data() + base;
  pool.run(count, [&](size_t chunk, int thread) {
    const size_t offset = chunk * chunkSize;
    const size_t size = std::min(chunkSize, plain.size() - offset);
    // Chunk k is read at k * chunkSize and written at k * sealedChunkSize. Only the last chunk of
    // a final call is flagged final.
    ciphers[thread].seal(next + chunk, final && chunk + 1 == count, plain.data() + offset, size,
                         sealedBytes + chunk * sealedChunkSize);
  });
  next += count;
  if (armor) armorWriter.write(scratch, out);
}

void Sealer::State::put(std::string_view bytes, std::string& out) {
  if (armor) armorWriter.write(bytes, out);
  else out += bytes;
}
