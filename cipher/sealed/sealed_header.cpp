/*
 * Reads and writes the header of a passphrase file. parseHeader checks the line structure, the
 * lone scrypt stanza, the salt, the body and the work factor, all without any key work. openHeader
 * then runs scrypt on those fields, unwraps the file key and checks the MAC over the header's
 * bytes, so it needs the same header text and the Header that parseHeader filled from it.
 * makeHeader builds the header up to "---", and appendMac adds the MAC line whose exact length
 * parseHeader relies on.
 */
#include "cipher/sealed/sealed_header.h"

#include <vector>

namespace sealed {

namespace {

// Printable ASCII without the space. Bytes above 0x7f are refused whether char is signed or not.
bool isVisible(char c) { return c > ' ' && c < 0x7f; }

// The lines of a header, each without its LF; the header ends in LF.
std::vector<std::string_view> splitLines(std::string_view header) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // Bytes after the last LF form no line and are dropped.
  for (size_t end; (end = header.find('\n', start)) != std::string_view::npos; start = end + 1)
    lines.push_back(header.substr(start, end - start));
  return lines;
}

// The arguments of a stanza line after "-> ": one or more runs of visible characters, one space apart.
bool splitArguments(std::string_view text, std::vector<std::string_view>& arguments) {
  size_t start = 0;
  for (;;) {
    // find gives npos for the last argument, and min turns that into the text's end. An empty run
    // (empty text, or a leading, trailing or doubled space) makes end equal start.
    const size_t end = std::min(text.find(' ', start), text.size());
    if (end == start) return false;
    for (size_t i = start; i < end; ++i)
      if (!isVisible(text[i])) return false;
    arguments.push_back(text.substr(start, end - start));
    if (end == text.size()) return true;
    start = end + 1;
  }
}

bool allBase64(std::string_view text) {
  for (char c : text)
    if (!isBase64Char(c)) return false;
  return true;
}

// A work factor in decimal, without sign or leading zero; 0 when it is none, and above maxWorkFactor
// (without overflow) when it is too high.
int parseWorkFactor(std::string_view text) {
  if (text.empty() || text[0] < '1' || text[0] > '9') return 0;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    // Clamped at maxWorkFactor + 1, so a long run of digits such as "99999999999" cannot overflow
    // yet still reads as too high.
    value = std::min(value * 10 + (c - '0'), maxWorkFactor + 1);
  }
  return value;
}

}  // namespace

SealStatus parseHeader(std::string_view header, Header& fields) {
  const std::vector<std::string_view> lines = splitLines(header);
  // The version line is compared without its LF, since splitLines removed it.
  if (lines.size() < 3 || lines[0] != versionLine.substr(0, versionLine.size() - 1)) return SealStatus::headerDamaged;
  size_t line = 1, stanzas = 0;
  bool scrypt = false;
  std::vector<std::string_view> arguments;
  std::string body;
  // Every stanza is checked and its body decoded, those of other recipients too. So a malformed
  // stanza of any kind gives headerDamaged rather than notPassphraseFile.
  while (line < lines.size() && lines[line].starts_with("-> ")) {
    std::vector<std::string_view> these;
    if (!splitArguments(lines[line].substr(3), these)) return SealStatus::headerDamaged;
    // The body: full lines of 64 base64 characters, then one shorter line, which may be empty.
    std::string text;
    for (++line;; ++line) {
      // A full 64-character line means more body follows, so a body of exactly 48 bytes (64
      // characters) needs an empty line after it.
      if (line >= lines.size() || lines[line].size() > 64 || !allBase64(lines[line])) return SealStatus::headerDamaged;
      text += lines[line];
      if (lines[line].size() < 64) break;
    }
    ++line;
    std::string bytes;
    if (!decodeBase64(text, bytes)) return SealStatus::headerDamaged;
    ++stanzas;
    // Only the scrypt stanza's fields are kept; a second stanza of any kind is refused below
    // through stanzas != 1.
    if (these[0] == "scrypt") {
      scrypt = true;
      arguments = these;
      body = bytes;
    }
  }
  // The MAC line, the last one: "--- " and 43 base64 characters.
  if (line + 1 != lines.size() || !lines[line].starts_with("--- ") || lines[line].size() != 47)
    return SealStatus::headerDamaged;
  std::string mac;
  if (!decodeBase64(lines[line].substr(4), mac) || stanzas == 0) return SealStatus::headerDamaged;
  // A passphrase file has its scrypt stanza alone; mixed with others it would authenticate nothing.
  if (!scrypt) return SealStatus::notPassphraseFile;
  std::string salt;
  // There must be three arguments: "scrypt", the salt (22 characters for its 16 bytes) and the
  // work factor. The body must be the 16-byte file key with its 16-byte tag.
  if (stanzas != 1 || arguments.size() != 3 || !decodeBase64(arguments[1], salt) || salt.size() != saltSize ||
      body.size() != fileKeySize + tagSize)
    return SealStatus::headerDamaged;
  const int workFactor = parseWorkFactor(arguments[2]);
  if (workFactor == 0) return SealStatus::headerDamaged;
  if (workFactor > maxWorkFactor) return SealStatus::workFactorTooHigh;
  fields.salt = salt;
  fields.workFactor = workFactor;
  fields.body = body;
  // The MAC line is "--- ", 43 characters and LF, 48 bytes in all. The MAC therefore covers
  // everything but the last 45 bytes, which holds only because the header ends at that LF.
  fields.macInputSize = header.size() - 45;  // less " MAC\n"
  fields.mac = mac;
  return SealStatus::done;
}

// fileKey must hold fileKeySize bytes: open writes the 32-byte body less its tag there.
SealStatus openHeader(std::string_view header, const Header& fields, const Secret& passphrase, Secret& fileKey) {
  Secret wrapKey(keySize), headerKey(keySize);
  if (!wrapKey.ok() || !headerKey.ok() || !fileKey.ok()) return SealStatus::outOfMemory;
  const SealStatus status = scryptKey(passphrase, fields.salt, fields.workFactor, wrapKey);
  if (status != SealStatus::done) return status;
  ChunkCipher unwrap;
  if (!unwrap.setKey(wrapKey)) return SealStatus::outOfMemory;
  // The body is sealed as chunk 0, not final, whose nonce is all zero. A wrong tag is reported as
  // a wrong passphrase; open has then wiped fileKey.
  if (!unwrap.open(0, false, fields.body.data(), fields.body.size(), reinterpret_cast<char*>(fileKey.data())))
    return SealStatus::wrongPassphrase;
  // The MAC can only be checked after the unwrap, since its key derives from the file key.
  if (!deriveKey(fileKey, {}, "header", headerKey)) return SealStatus::outOfMemory;
  if (!headerMacMatches(headerKey, header.substr(0, fields.macInputSize), fields.mac)) return SealStatus::headerDamaged;
  return SealStatus::done;
}

SealStatus makeHeader(const Secret& passphrase, int workFactor, const Secret& fileKey, std::string& header) {
  unsigned char salt[saltSize];
  // A fresh salt for each header.
  randomize(salt, sizeof salt);
  const std::string_view saltBytes(reinterpret_cast<const char*>(salt), sizeof salt);
  Secret wrapKey(keySize);
  const SealStatus status = scryptKey(passphrase, saltBytes, workFactor, wrapKey);
  if (status != SealStatus::done) return status;
  ChunkCipher wrap;
  if (!wrap.setKey(wrapKey)) return SealStatus::outOfMemory;
  // 16 key bytes and a 16-byte tag encode to 43 characters: one line shorter than 64, as
  // parseHeader requires.
  std::string body(fileKeySize + tagSize, '\0');
  wrap.seal(0, false, reinterpret_cast<const char*>(fileKey.data()), fileKey.size(), body.data());
  header = std::string(versionLine) + "-> scrypt " + encodeBase64(saltBytes) + " " + std::to_string(workFactor) + "\n" +
           encodeBase64(body) + "\n---";
  // The header ends in "---" with no space, which is the exact MAC input that parseHeader
  // measures.
  return appendMac(fileKey, header) ? SealStatus::done : SealStatus::outOfMemory;
}

// Expects header to end in "---". It appends a space, the 43-character MAC and LF, the 45 bytes
// that parseHeader subtracts. On failure, header is left untouched.
bool appendMac(const Secret& fileKey, std::string& header) {
  Secret headerKey(keySize);
  if (!deriveKey(fileKey, {}, "header", headerKey)) return false;
  const std::string mac = headerMac(headerKey, header);
  if (mac.empty()) return false;
  header += ' ';
  header += encodeBase64(mac);
  header += '\n';
  return true;
}

}  // namespace sealed
