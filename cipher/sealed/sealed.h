#pragma once
// Sealed files: age v1 files (age-encryption.org/v1) with one scrypt recipient, so that any age tool
// opens them with the passphrase. The payload is exactly the bytes a plain save would write. Every
// primitive comes from libgcrypt; this code is only the format.
//
// A file that starts with the age header line or the armour line is sealed and only sealed: when it
// fails to open, the reason is told, and it is never read as a legacy or a plain file.
#include <cstddef>
#include <string>
#include <string_view>

// scrypt's work factor (log2 of N) for new files: about 0.8 s and 256 MiB.
inline constexpr int defaultWorkFactor = 18;
// The highest work factor a file may ask for before scrypt runs: 2^22 needs 4 GiB, more than a 32-bit
// process can have, so the 32-bit build stops at 20.
inline constexpr int maxWorkFactor = sizeof(void*) == 4 ? 20 : 22;

enum class SealStatus {
  done,
  wrongPassphrase,    // the passphrase does not open the file key
  notPassphraseFile,  // sealed to other recipients (a key, not a passphrase)
  headerDamaged,      // the header is malformed, or its MAC does not check out
  payloadDamaged,     // a chunk's tag fails, or the payload is cut short or has bytes after its end
  workFactorTooHigh,  // the file asks for more than maxWorkFactor
  outOfMemory,        // scrypt or a buffer could not be allocated
};

// Whether bytes, the start of a file (at least the first 64 bytes where there are so many), begin as
// a sealed file: the age header line or the armour's first line.
bool isSealed(std::string_view bytes);

// Seals plain under passphrase (any bytes, not empty) into a whole file, armoured on request: done;
// wrongPassphrase for an empty passphrase; workFactorTooHigh for a work factor outside 1 to
// maxWorkFactor; outOfMemory. file is set only on done.
SealStatus sealBytes(std::string_view plain, std::string_view passphrase, std::string& file,
                     int workFactor = defaultWorkFactor, bool armor = false);
// Opens a whole sealed file, binary or armoured; plain gets the payload only when every chunk checked
// out, and is left alone otherwise. sealed_stream.h does both in pieces.
SealStatus unsealBytes(std::string_view file, std::string_view passphrase, std::string& plain);

// A short English sentence for the command line, such as "wrong passphrase".
const char* sealStatusMessage(SealStatus status);
