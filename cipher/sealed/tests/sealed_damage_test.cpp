// Damaged, altered and malformed sealed files: each is refused with the outcome that says why, and
// nothing of a chunk that did not check out is ever released.
#include <gtest/gtest.h>

#include <functional>

#include "cipher/sealed/sealed.h"
#include "cipher/sealed/sealed_crypto.h"
#include "cipher/sealed/sealed_stream.h"
#include "cipher/sealed/tests/crafted_files.h"
#include "testing/random_bytes.h"

namespace {

// A sealed chunk holds 65536 bytes of text followed by a 16-byte tag, so each full chunk takes
// 65552 bytes of the file.
constexpr size_t chunk = 65536, sealedChunk = chunk + 16;

// Replaces only the first occurrence of from. If from is missing, the test fails and text comes
// back unchanged, so a row can never quietly test the undamaged input.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A base64 character one step on, so that the bytes it stands for change but the text stays base64.
char nextBase64(char c) {
  // Steps through the base64 alphabet in order, A–Z, a–z, 0–9, + and /, wrapping back to A. On the
  // last character of a canonical encoding, whose unused low bits are zero, the step sets only the
  // lowest bit, so the decoded bytes do not change there.
  return c == 'Z' ? 'a' : c == 'z' ? '0' : c == '9' ? '+' : c == '+' ? '/' : c == '/' ? 'A' : c + 1;
}

}  // namespace

// crafted::header closes each text with a MAC line that matches it, so any refusal here comes from
// the header rules and not from the MAC; on refusal the output must stay as it was.
TEST(SealedHeader, EveryRuleHoldsEvenUnderARightMac) {
  const std::string stanza = crafted::stanza();  // "-> scrypt c2FsdCBvZiBzaXh0ZWVuIQ 2\nBODY\n"
  // The stanza line begins with "-> scrypt ", 10 characters. A 16-byte salt takes 22 unpadded
  // base64 characters, and the body line after it is 43 characters, the encoding of 32 bytes.
  const std::string salt = stanza.substr(10, 22), body = stanza.substr(stanza.find('\n') + 1, 43);
  // A well-formed stanza of another type that reuses the same body line, so only its type and
  // argument differ.
  const std::string x25519 = "-> X25519 O6DLx/wDIawpUC978NSPjYvrfDtJVnZApXKp4FMPHCY\n" + body + "\n";
  // Base64 that stands for the same bytes with unused bits set: read leniently, it would open the file.
  std::string looseSalt = salt, looseBody = body;
  looseSalt.back() = nextBase64(looseSalt.back());
  looseBody.back() = nextBase64(looseBody.back());
  std::string crlf;
  for (char c : crafted::version + stanza) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const struct {
    const char* name;
    std::string text;  // the header's lines before the MAC line
    SealStatus status;
  } cases[] = {
      {"as made", crafted::version + stanza, SealStatus::done},
      {"CR LF line ends", crlf, SealStatus::headerDamaged},
      {"one CR", crafted::version + replaced(stanza, " 2\n", " 2\r\n"), SealStatus::headerDamaged},
      {"version with a space", "age-encryption.org/v1 \n" + stanza, SealStatus::headerDamaged},
      {"no stanza", std::string(crafted::version), SealStatus::headerDamaged},
      {"another recipient", crafted::version + x25519, SealStatus::notPassphraseFile},
      {"scrypt then another", crafted::version + stanza + x25519, SealStatus::headerDamaged},
      {"another then scrypt", crafted::version + x25519 + stanza, SealStatus::headerDamaged},
      {"two scrypt", crafted::version + stanza + stanza, SealStatus::headerDamaged},
      {"two arguments", crafted::version + replaced(stanza, " 2\n", "\n"), SealStatus::headerDamaged},
      {"four arguments", crafted::version + replaced(stanza, " 2\n", " 2 x\n"), SealStatus::headerDamaged},
      {"two spaces", crafted::version + replaced(stanza, " 2\n", "  2\n"), SealStatus::headerDamaged},
      {"trailing space", crafted::version + replaced(stanza, " 2\n", " 2 \n"), SealStatus::headerDamaged},
      {"argument with DEL", crafted::version + replaced(stanza, " 2\n", " 2 \x7f\n"), SealStatus::headerDamaged},
      {"salt of 15 bytes", crafted::version + replaced(stanza, salt, sealed::encodeBase64(std::string(15, 's'))),
       SealStatus::headerDamaged},
      {"salt of 17 bytes", crafted::version + replaced(stanza, salt, sealed::encodeBase64(std::string(17, 's'))),
       SealStatus::headerDamaged},
      {"salt padded", crafted::version + replaced(stanza, salt, salt + "=="), SealStatus::headerDamaged},
      {"salt not canonical", crafted::version + replaced(stanza, salt, looseSalt), SealStatus::headerDamaged},
      {"work factor 02", crafted::version + replaced(stanza, " 2\n", " 02\n"), SealStatus::headerDamaged},
      {"work factor +2", crafted::version + replaced(stanza, " 2\n", " +2\n"), SealStatus::headerDamaged},
      {"work factor 0", crafted::version + replaced(stanza, " 2\n", " 0\n"), SealStatus::headerDamaged},
      {"work factor 2x", crafted::version + replaced(stanza, " 2\n", " 2x\n"), SealStatus::headerDamaged},
      {"work factor 23", crafted::version + replaced(stanza, " 2\n", " 23\n"), SealStatus::workFactorTooHigh},
      {"work factor over the cap",
       crafted::version + replaced(stanza, " 2\n", " " + std::to_string(maxWorkFactor + 1) + "\n"),
       SealStatus::workFactorTooHigh},
      {"work factor of 20 digits", crafted::version + replaced(stanza, " 2\n", " 99999999999999999999\n"),
       SealStatus::workFactorTooHigh},
      {"body of 31 bytes", crafted::version + replaced(stanza, body, sealed::encodeBase64(std::string(31, 'b'))),
       SealStatus::headerDamaged},
      {"body of 33 bytes", crafted::version + replaced(stanza, body, sealed::encodeBase64(std::string(33, 'b'))),
       SealStatus::headerDamaged},
      {"body not canonical", crafted::version + replaced(stanza, body, looseBody), SealStatus::headerDamaged},
      {"body without its end", crafted::version + replaced(stanza, "\n" + body + "\n", "\n"),
       SealStatus::headerDamaged},
  };
  const std::string payload = crafted::payload({{"text", true}});
  for (const auto& c : cases) {
    std::string plain = "untouched";
    // Each row is fed as one whole buffer with a payload of a single final chunk. The output
    // starts as a marker, so a refusal that wrote anything would show up.
    EXPECT_EQ(unsealBytes(crafted::header(c.text) + payload, crafted::passphrase, plain), c.status) << c.name;
    if (c.status != SealStatus::done) {
      EXPECT_EQ(plain, "untouched") << c.name;
    }
  }
  // The MAC itself: altered, or with its unused bits set.
  const std::string good = crafted::header(crafted::version + stanza);
  std::string altered = good, loose = good;
  // good ends in the 43-character MAC and an LF. Position size − 20 lies inside the MAC and
  // changes one of its bytes; size − 2 is its last character, where the step only sets an unused
  // bit.
  altered[good.size() - 20] = nextBase64(altered[good.size() - 20]);
  loose[good.size() - 2] = nextBase64(loose[good.size() - 2]);
  std::string plain;
  EXPECT_EQ(unsealBytes(altered + payload, crafted::passphrase, plain), SealStatus::headerDamaged);
  EXPECT_EQ(unsealBytes(loose + payload, crafted::passphrase, plain), SealStatus::headerDamaged);
}

TEST(SealedHeader, AHeaderWithoutEndIsDamagedAndNotReadForever) {
  std::string plain;
  const std::string start = crafted::version + crafted::stanza();
  EXPECT_EQ(unsealBytes(start, crafted::passphrase, plain), SealStatus::headerDamaged);
  // With no MAC line the header never ends, so 300 KiB of further bytes must still give
  // headerDamaged and not be gathered without limit.
  EXPECT_EQ(unsealBytes(start + std::string(300 * 1024, 'A'), crafted::passphrase, plain), SealStatus::headerDamaged);
  // Bytes no header holds end it at once, without waiting for a MAC line.
  Unsealer unsealer(crafted::passphrase);
  EXPECT_EQ(unsealer.write(start + "\x01", plain), SealStatus::headerDamaged);
  // A long header that begins with another recipient is another recipient's file.
  const std::string others = std::string(crafted::version) + "-> X25519 abc\n" + std::string(300 * 1024, 'A');
  EXPECT_EQ(unsealBytes(others, crafted::passphrase, plain), SealStatus::notPassphraseFile);
}

// One row per damage to a real file of three chunks (two full, one of 100 bytes): the outcome, and how
// many leading chunks a stream may release, all of them checked.
TEST(SealedDamage, EachDamageHasItsOutcomeAndReleasesNothingUnchecked) {
  // Two full chunks and 100 more bytes give three chunks: chunks 0 and 1 of 65552 sealed bytes
  // each, and chunk 2 of 116.
  const std::string plain = randomBytes(2 * chunk + 100, 11);
  std::string file;
  ASSERT_EQ(sealBytes(plain, "damage", file, 2), SealStatus::done);
  // The MAC line is LF, "---", a space, 43 base64 characters and an LF, which is 49 bytes counted
  // from the LF before "---". So headerSize is where the header ends, and the 16-byte nonce
  // follows it.
  const size_t headerSize = file.find("\n---") + 49, payload = headerSize + 16;
  const size_t stanzaLine = file.find('\n') + 1, bodyLine = file.find('\n', stanzaLine) + 1;
  // salt skips "-> scrypt " to reach the salt's first character; mac steps back over the final LF
  // and the 43 MAC characters to reach the MAC's first character.
  const size_t salt = stanzaLine + 10, mac = headerSize - 44;
  // Confirms the offsets above: the nonce, two full sealed chunks, and the last 100 + 16 bytes.
  ASSERT_EQ(file.size(), payload + 2 * sealedChunk + 116);
  // Changes one character of a copy. In the header this alters a base64 character; in the payload
  // it alters a byte of the nonce, the ciphertext or a tag.
  auto flip = [&](size_t at) {
    std::string damaged = file;
    damaged[at] = nextBase64(damaged[at]);
    return damaged;
  };
  auto cut = [&](size_t size) { return file.substr(0, size); };
  std::string crlfHeader;
  for (char c : file.substr(0, headerSize)) crlfHeader += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string swapped = file;
  // Chunk 1's sealed bytes are copied over chunk 0, then chunk 0's bytes, taken from the unchanged
  // file, over chunk 1. Each chunk stays intact but now sits at the other's index.
  swapped.replace(payload, sealedChunk, file, payload + sealedChunk, sealedChunk);
  swapped.replace(payload + sealedChunk, sealedChunk, file, payload, sealedChunk);
  // A header for the crafted passphrase. It goes with crafted payloads whose chunks are built one
  // by one, each with a chosen final flag.
  const std::string header = crafted::header(crafted::version + crafted::stanza());
  const std::string full(chunk, 'f');
  const struct {
    const char* name;
    std::string file;
    std::string_view passphrase;
    SealStatus status;
    size_t released;  // chunks
  } cases[] = {
      {"version line", replaced(file, "v1\n", "v2\n"), "damage", SealStatus::headerDamaged, 0},
      {"stanza type", replaced(file, "scrypt", "scrypT"), "damage", SealStatus::notPassphraseFile, 0},
      {"salt", flip(salt), "damage", SealStatus::wrongPassphrase, 0},
      {"salt cut", file.substr(0, salt) + file.substr(salt + 1), "damage", SealStatus::headerDamaged, 0},
      {"work factor", replaced(file, " 2\n", " 3\n"), "damage", SealStatus::wrongPassphrase, 0},
      {"work factor 23", replaced(file, " 2\n", " 23\n"), "damage", SealStatus::workFactorTooHigh, 0},
      {"body", flip(bodyLine), "damage", SealStatus::wrongPassphrase, 0},
      {"body cut", file.substr(0, bodyLine) + file.substr(bodyLine + 1), "damage", SealStatus::headerDamaged, 0},
      {"MAC", flip(mac), "damage", SealStatus::headerDamaged, 0},
      {"MAC mark", replaced(file, "\n---", "\n--="), "damage", SealStatus::headerDamaged, 0},
      {"CR LF header", crlfHeader + file.substr(headerSize), "damage", SealStatus::headerDamaged, 0},
      {"wrong passphrase", file, "damagE", SealStatus::wrongPassphrase, 0},
      {"nonce", flip(headerSize + 3), "damage", SealStatus::payloadDamaged, 0},
      {"tag of chunk 0", flip(payload + sealedChunk - 1), "damage", SealStatus::payloadDamaged, 0},
      {"tag of chunk 1", flip(payload + 2 * sealedChunk - 1), "damage", SealStatus::payloadDamaged, 1},
      {"tag of chunk 2", flip(file.size() - 1), "damage", SealStatus::payloadDamaged, 2},
      {"text of chunk 1", flip(payload + sealedChunk + 7), "damage", SealStatus::payloadDamaged, 1},
      {"chunks 0 and 1 swapped", swapped, "damage", SealStatus::payloadDamaged, 0},
      {"empty", "", "damage", SealStatus::headerDamaged, 0},
      {"cut inside the header", cut(bodyLine + 3), "damage", SealStatus::headerDamaged, 0},
      {"cut after the header", cut(headerSize), "damage", SealStatus::payloadDamaged, 0},
      {"cut inside the nonce", cut(headerSize + 8), "damage", SealStatus::payloadDamaged, 0},
      {"cut after the nonce", cut(payload), "damage", SealStatus::payloadDamaged, 0},
      {"cut inside chunk 0", cut(payload + 1000), "damage", SealStatus::payloadDamaged, 0},
      {"cut after chunk 0", cut(payload + sealedChunk), "damage", SealStatus::payloadDamaged, 0},
      {"cut inside chunk 1", cut(payload + sealedChunk + 1000), "damage", SealStatus::payloadDamaged, 1},
      {"cut after chunk 1", cut(payload + 2 * sealedChunk), "damage", SealStatus::payloadDamaged, 1},
      {"cut inside chunk 2", cut(payload + 2 * sealedChunk + 50), "damage", SealStatus::payloadDamaged, 2},
      {"cut inside chunk 2's tag", cut(file.size() - 1), "damage", SealStatus::payloadDamaged, 2},
      {"a byte appended", file + "\n", "damage", SealStatus::payloadDamaged, 2},
      {"a chunk appended", file + file.substr(payload, sealedChunk), "damage", SealStatus::payloadDamaged, 2},
      // Crafted payloads: chunks whose own tags are right, in a wrong place in the STREAM.
      {"empty final chunk after a full one", header + crafted::payload({{full, false}, {"", true}}),
       crafted::passphrase, SealStatus::payloadDamaged, 1},
      {"last chunk not final", header + crafted::payload({{full, false}, {"end", false}}), crafted::passphrase,
       SealStatus::payloadDamaged, 1},
      {"final chunk first", header + crafted::payload({{full, true}, {"end", true}}), crafted::passphrase,
       SealStatus::payloadDamaged, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string whole = "untouched";
    // The whole-buffer call releases nothing on any failure, even where a stream would release the
    // leading chunks.
    EXPECT_EQ(unsealBytes(c.file, c.passphrase, whole), c.status);
    EXPECT_EQ(whole, "untouched");
    // A stream releases the chunks before the damage, each checked, and nothing after.
    const std::string& original = c.passphrase == crafted::passphrase ? full : plain;
    // Pieces of 4096 bytes make the damage arrive over many writes. A piece longer than the file
    // makes a single write, followed by finish.
    for (size_t piece : {size_t{4096}, c.file.size() + 1}) {
      Unsealer unsealer(c.passphrase);
      std::string released;
      SealStatus status = SealStatus::done;
      // Writing stops at the first refusal, and finish runs only if every write succeeded, the way
      // a caller would drive the stream.
      for (size_t at = 0; at < c.file.size() && status == SealStatus::done; at += piece)
        status = unsealer.write(std::string_view(c.file).substr(at, piece), released);
      if (status == SealStatus::done) status = unsealer.finish(released);
      EXPECT_EQ(status, c.status);
      // Releases come in whole chunks. For example, damage to chunk 2's tag must leave exactly 2 ×
      // 65536 bytes released, the two chunks before it.
      EXPECT_EQ(released.size(), c.released * chunk);
      EXPECT_TRUE(released == original.substr(0, released.size()));
    }
  }
  // The right file, as a check of the rows' ground.
  std::string back;
  EXPECT_EQ(unsealBytes(file, "damage", back), SealStatus::done);
  EXPECT_EQ(back, plain);
  // These are the correct forms of the crafted rows: a full chunk followed by a final "end", and a
  // single empty final chunk, which is the only case where an empty chunk is accepted.
  EXPECT_EQ(unsealBytes(header + crafted::payload({{full, false}, {"end", true}}), crafted::passphrase, back),
            SealStatus::done);
  EXPECT_EQ(back, full + "end");
  EXPECT_EQ(unsealBytes(header + crafted::payload({{"", true}}), crafted::passphrase, back), SealStatus::done);
  EXPECT_EQ(back, "");
}
