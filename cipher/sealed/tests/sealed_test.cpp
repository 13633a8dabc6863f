/*
 * Checks sealing and unsealing end to end. It covers whole-buffer round trips around the
 * 65536-byte chunk size, in binary and armoured form, and the binary file's exact size. It also
 * checks that each file gets a fresh salt and nonce, the limits on work factor and passphrase, how
 * strictly armour is read, and how isSealed recognises a sealed file by its start. Streaming cases
 * go through unsealInPieces, which feeds an Unsealer fixed-size pieces, stops at the first refusal
 * and otherwise calls finish, leaving in plain every byte that was released.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "cipher/sealed/sealed.h"
#include "cipher/sealed/sealed_stream.h"
#include "cipher/sealed/tests/crafted_files.h"
#include "testing/random_bytes.h"

namespace {

constexpr size_t chunk = 65536;

// Unseals file fed in pieces of the given size: the outcome, and plain with all that was released.
SealStatus unsealInPieces(std::string_view file, std::string_view passphrase, size_t piece, std::string& plain) {
  Unsealer unsealer(passphrase);
  for (size_t at = 0; at < file.size(); at += piece) {
    const SealStatus status = unsealer.write(file.substr(at, piece), plain);
    if (status != SealStatus::done) return status;
  }
  return unsealer.finish(plain);
}

}  // namespace

TEST(Sealed, RoundTripsAroundChunkSizesArmouredOrNot) {
  // Sizes at and around the chunk boundaries, including the empty text.
  for (size_t size : {size_t{0}, size_t{1}, chunk - 1, chunk, chunk + 1, 2 * chunk, 3 * chunk + 5}) {
    const std::string plain = randomBytes(size, static_cast<unsigned>(size));
    for (bool armor : {false, true}) {
      SCOPED_TRACE(testing::Message() << size << (armor ? " armoured" : " binary"));
      std::string file, back = "untouched";
      ASSERT_EQ(sealBytes(plain, "pass phrase", file, 2, armor), SealStatus::done);
      EXPECT_TRUE(isSealed(file));
      // A wrong passphrase is refused before anything is written to back.
      EXPECT_EQ(unsealBytes(file, "pass phrasE", back), SealStatus::wrongPassphrase);
      EXPECT_EQ(back, "untouched");
      ASSERT_EQ(unsealBytes(file, "pass phrase", back), SealStatus::done);
      EXPECT_EQ(back, plain);
      // An empty text still has one chunk, its empty final one. For example, 65537 bytes make 2
      // chunks and 3 × 65536 + 5 bytes make 4.
      const size_t chunks = std::max<size_t>(1, (size + chunk - 1) / chunk);
      if (!armor) {
        // Binary layout: the header, a 16-byte nonce, the text, then a 16-byte tag for each chunk.
        EXPECT_EQ(file.size(), file.find("\n---") + 49 + 16 + size + 16 * chunks);
      }
    }
  }
}

TEST(Sealed, EachFileHasItsOwnKeySaltAndNonce) {
  std::string first, second;
  ASSERT_EQ(sealBytes("same text", "same passphrase", first, 2), SealStatus::done);
  ASSERT_EQ(sealBytes("same text", "same passphrase", second, 2), SealStatus::done);
  const size_t end = first.find("\n---") + 49;
  // The version line's LF is at index 21, so the first LF found from 25 ends the stanza line, and
  // the prefix up to it includes the salt.
  EXPECT_NE(first.substr(0, first.find('\n', 25)), second.substr(0, second.find('\n', 25)));  // the salt
  EXPECT_NE(first.substr(end, 16), second.substr(end, 16));                                   // the nonce
  // With a different salt and nonce, the sealed bytes differ even for the same text and
  // passphrase.
  EXPECT_NE(first.substr(end + 16), second.substr(end + 16));
}

TEST(Sealed, PassphrasesOfAnySizeAndManyStreamsAtOnce) {
  // More secret bytes than the secure memory pool holds: one long passphrase, then many streams that
  // each hold theirs before any of them runs scrypt.
  const std::string longPassphrase = randomBytes(1 << 20, 4);
  std::string file, back;
  ASSERT_EQ(sealBytes("text", longPassphrase, file, 1), SealStatus::done);
  EXPECT_EQ(unsealBytes(file, longPassphrase, back), SealStatus::done);
  EXPECT_EQ(back, "text");
  const std::string passphrase = randomBytes(4096, 5);
  ASSERT_EQ(sealBytes("text", passphrase, file, 1), SealStatus::done);
  std::vector<std::unique_ptr<Unsealer>> streams;
  // Two hundred streams each hold a 4096-byte passphrase, about 800 KiB in all, before any of them
  // reads a header.
  for (int i = 0; i < 200; ++i) streams.push_back(std::make_unique<Unsealer>(passphrase));
  for (auto& stream : streams) {
    std::string plain;
    EXPECT_EQ(stream->write(file, plain), SealStatus::done);
    EXPECT_EQ(stream->finish(plain), SealStatus::done);
    EXPECT_EQ(plain, "text");
  }
}

TEST(Sealed, WritesTheWorkFactorAskedAndRefusesWhatCannotSeal) {
  std::string file = "kept";
  EXPECT_EQ(sealBytes("x", "p", file, 0), SealStatus::workFactorTooHigh);
  EXPECT_EQ(sealBytes("x", "p", file, maxWorkFactor + 1), SealStatus::workFactorTooHigh);
  // An empty passphrase is refused, and none of these refusals touches file.
  EXPECT_EQ(sealBytes("x", "", file, 2), SealStatus::wrongPassphrase);
  EXPECT_EQ(file, "kept");
  ASSERT_EQ(sealBytes("x", "p", file, 3), SealStatus::done);
  EXPECT_TRUE(file.starts_with("age-encryption.org/v1\n-> scrypt "));
  // The stanza line ends with the work factor. The LF found from 22 is the one after it, so the
  // three bytes starting two before that LF read " 3\n".
  EXPECT_EQ(file.substr(file.find('\n', 22) - 2, 3), " 3\n");
}

TEST(Sealed, ArmourRoundTripsWhereverItsLastLineEnds) {
  // 48 sizes in a row: the file's last base64 group lands on every place of a line, padded or not.
  for (size_t size = 100; size < 148; ++size) {
    const std::string plain = randomBytes(size, static_cast<unsigned>(size));
    std::string file, back;
    ASSERT_EQ(sealBytes(plain, "p", file, 1, true), SealStatus::done);
    EXPECT_EQ(unsealBytes(file, "p", back), SealStatus::done) << size;
    EXPECT_EQ(back, plain);
  }
}

TEST(Sealed, ArmourIsStrictPemOfTheBinaryFile) {
  std::string file;
  ASSERT_EQ(sealBytes(randomBytes(1000, 3), "p", file, 2, true), SealStatus::done);
  EXPECT_TRUE(file.starts_with("-----BEGIN AGE ENCRYPTED FILE-----\n"));
  EXPECT_TRUE(file.ends_with("\n-----END AGE ENCRYPTED FILE-----\n"));
  std::string plain;
  // CR LF line ends and whitespace after the end are read; anything else around or in the armour is not.
  std::string crlf;
  for (char c : file) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(unsealBytes(crlf, "p", plain), SealStatus::done);
  EXPECT_EQ(unsealBytes(file + " \n\t\n", "p", plain), SealStatus::done);
  // body is where the first base64 line starts, and body + 64 is the LF that ends it.
  const size_t body = file.find('\n') + 1;
  std::string longLine = file;
  longLine.erase(body + 64, 1);  // two lines joined
  std::string padded = file;
  padded.insert(body + 64, 1, '=');
  std::string late = file;
  // The position 40 bytes from the end falls in the last base64 line, before the END line, and so
  // after the header.
  late[late.size() - 40] = '!';
  // Broken armour before the header's end breaks the header; after it, the payload.
  const struct {
    std::string file;
    SealStatus status;
  } broken[] = {
      {longLine, SealStatus::headerDamaged},
      {padded, SealStatus::headerDamaged},
      {file.substr(0, body) + "\n" + file.substr(body), SealStatus::headerDamaged},
      {late, SealStatus::payloadDamaged},
      {file + "x", SealStatus::payloadDamaged},
      {file.substr(0, file.size() - 5), SealStatus::payloadDamaged},
  };
  for (const auto& b : broken) EXPECT_EQ(unsealBytes(b.file, "p", plain), b.status) << b.file.substr(0, 100);
}

TEST(Sealed, KnowsSealedFilesByTheirFirstLine) {
  const struct {
    std::string_view start;
    bool sealed;
  } cases[] = {
      {"age-encryption.org/v1\n-> scrypt", true},
      {"age-encryption.org/v1\r\n", true},  // line ends converted: a damaged sealed file
      {"-----BEGIN AGE ENCRYPTED FILE-----\n", true},
      {"age-encryption.org/v1", false},
      {"age-encryption.org/v2\n", false},
      {" age-encryption.org/v1\n", false},
      {"", false},
      {"\xb5\x9a\x31", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isSealed(c.start), c.sealed) << c.start;
}

TEST(SealedStream, TheSameFileWhateverThePieces) {
  // Enough for several batches on every core, so that chunks are opened in parallel.
  const std::string plain = randomBytes(5 * 1024 * 1024 + 7, 5);
  for (bool armor : {false, true}) {
    Sealer sealer;
    std::string file;
    ASSERT_EQ(sealer.start("pieces", file, 2, armor), SealStatus::done);
    // Piece sizes follow piece × 3 mod 300007 + 1. This gives irregular sizes from 1 up to 300007
    // that cut the header, armour lines and chunks at shifting places.
    for (size_t at = 0, piece = 1; at < plain.size(); at += piece, piece = piece * 3 % 300007 + 1)
      sealer.write(std::string_view(plain).substr(at, piece), file);
    sealer.finish(file);
    // One write of the whole file, pieces of exactly one sealed chunk (65552 bytes), and pieces
    // that don't line up with chunks.
    for (size_t piece : {size_t{1} << 30, size_t{65552}, size_t{100003}}) {
      std::string back;
      EXPECT_EQ(unsealInPieces(file, "pieces", piece, back), SealStatus::done);
      EXPECT_TRUE(back == plain) << piece << armor;
    }
    std::string slow;
    // Cut short and fed one byte at a time, the stream must refuse the payload, and whatever it
    // released must be the start of the text.
    EXPECT_EQ(unsealInPieces(file.substr(0, 3000), "pieces", 1, slow), SealStatus::payloadDamaged);
    EXPECT_TRUE(std::string_view(plain).starts_with(slow));
  }
}

TEST(SealedStream, TellsAboutTheHeaderBeforeAnyPayload) {
  std::string file;
  ASSERT_EQ(sealBytes(randomBytes(300000, 6), "right", file, 2), SealStatus::done);
  const std::string header = file.substr(0, file.find("\n---") + 49);
  std::string plain;
  Unsealer wrong("wrong");
  // The header alone is enough to learn the passphrase is wrong. The status then sticks for every
  // later write and for finish.
  EXPECT_EQ(wrong.write(header, plain), SealStatus::wrongPassphrase);
  EXPECT_FALSE(wrong.headerOpened());
  EXPECT_EQ(wrong.write(file.substr(header.size()), plain), SealStatus::wrongPassphrase);
  EXPECT_EQ(wrong.finish(plain), SealStatus::wrongPassphrase);
  Unsealer right("right");
  EXPECT_EQ(right.write(header, plain), SealStatus::done);
  EXPECT_TRUE(right.headerOpened());
  EXPECT_EQ(plain, "");
}

TEST(SealedStream, ReleasesEachBatchOnlyOnceItsTagsCheckedOut) {
  const std::string plain = randomBytes(100 * chunk + 3, 7);
  std::string file;
  ASSERT_EQ(sealBytes(plain, "p", file, 2), SealStatus::done);
  const size_t payload = file.find("\n---") + 49 + 16;
  // Damage deep in the payload: what came out before is exactly the chunks before the damaged one.
  for (size_t damaged : {size_t{0}, size_t{40}, size_t{99}, size_t{100}}) {
    std::string broken = file, released;
    // Flips one bit 5 bytes into the damaged sealed chunk. Index 100 is the last chunk, the one
    // that holds the 3 extra bytes.
    broken[payload + damaged * (chunk + 16) + 5] ^= 1;
    EXPECT_EQ(unsealInPieces(broken, "p", 1 << 20, released), SealStatus::payloadDamaged);
    // The released text is whole chunks, and at most the chunks before the damaged one.
    EXPECT_LE(released.size(), damaged * chunk) << damaged;
    EXPECT_EQ(released.size() % chunk, 0u);
    EXPECT_TRUE(std::string_view(plain).starts_with(released));
  }
}
