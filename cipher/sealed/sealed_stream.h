#pragma once
// Sealed files as streams, in constant memory apart from scrypt's own. The payload's 64 KiB chunks are
// independent, so a batch of them is sealed or opened on every core at once; the output is the same
// whatever the pieces the bytes come in.
//
//   Sealer sealer;                          Unsealer unsealer(passphrase);
//   sealer.start(passphrase, out);          while (read(piece))
//   while (read(piece))                       if (unsealer.write(piece, plain) != SealStatus::done) fail;
//     sealer.write(piece, out);             if (unsealer.finish(plain) != SealStatus::done) fail;
//   sealer.finish(out);
//
// sealBytes and unsealBytes (sealed.h) are these over one piece.
#include <memory>
#include <string>
#include <string_view>

#include "cipher/sealed/sealed.h"

class Sealer {
 public:
  Sealer();
  ~Sealer();
  Sealer(const Sealer&) = delete;
  Sealer& operator=(const Sealer&) = delete;

  // Makes a fresh file key, salt and payload nonce, runs scrypt and appends the header (in armour on
  // request) to out. done; workFactorTooHigh for a work factor outside 1 to maxWorkFactor;
  // wrongPassphrase for an empty passphrase; outOfMemory. Only after done may write and finish follow.
  SealStatus start(std::string_view passphrase, std::string& out, int workFactor = defaultWorkFactor,
                   bool armor = false);
  // Appends the sealed form of plain to out as far as it can be sealed yet: the last chunk given waits
  // until more bytes or finish say whether it is the final one.
  void write(std::string_view plain, std::string& out);
  // Seals what waits as the final chunk and ends the file (and the armour).
  void finish(std::string& out);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

class Unsealer {
 public:
  // The passphrase is copied into secure memory at once.
  explicit Unsealer(std::string_view passphrase);
  ~Unsealer();
  Unsealer(const Unsealer&) = delete;
  Unsealer& operator=(const Unsealer&) = delete;

  // Takes the next bytes of the file, binary or armoured. The header is read and checked as soon as it
  // is complete (scrypt runs then), before any byte of the payload: notPassphraseFile,
  // workFactorTooHigh, headerDamaged, wrongPassphrase or outOfMemory come out here. Appends to plain
  // the bytes of each chunk whose tag checked out, in order, and nothing of a chunk that failed.
  // Returns done while all is well so far; a failure stays, and every later call returns it.
  SealStatus write(std::string_view bytes, std::string& plain);
  // The end of the file: the last chunk must be a proper final chunk (empty only when the whole payload
  // is), with no byte after it. Appends its bytes and returns done when the whole file checked out.
  SealStatus finish(std::string& plain);
  // Whether the header has been read and the passphrase opened it.
  bool headerOpened() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
