// Runs the real quorlin-cipher's recover command, and decrypt's check of its output, on real files in a
// temporary directory.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cipher/byte_cipher.h"
#include "cipher/cli/tests/cipher_tool.h"
#include "platform/textbridge.h"
#include "testing/random_bytes.h"

namespace {

namespace fs = std::filesystem;

const std::string chineseUtf8 =
    "人们常说，时间就是金钱。可是我觉得，时间比金钱更宝贵，因为金钱用完了还可以再挣，时间过去了就再也回不来了。\r\n";
const std::string english =
    "It was a bright cold day in April, and the clocks were striking thirteen. The quick brown fox\r\n"
    "jumps over the lazy dog; the five boxing wizards jump quickly.";

// Adds a file overload that writes the bytes and returns the path, so a test can build its input
// inside a run call. The using line keeps the base's one-argument file(name) callable, which the
// new overload would hide otherwise.
class RecoverTool : public CipherTool {
 protected:
  using CipherTool::file;
  // A file of the work folder holding bytes.
  std::string file(const std::string& name, const std::string& bytes) const {
    writeBytes(file(name), bytes);
    return file(name);
  }
};

// The text is enciphered with -5, yet recover reports 2147483643 (2^31 - 5), and decrypt with that
// number restores the text: the file cannot tell the two passwords apart, and recover prints the
// non-negative one.
TEST_F(RecoverTool, FindsThePasswordOfAChineseText) {
  const std::string path = file("chinese", enciphered(losslessUtf8ToGbk(chineseUtf8), -5));
  // Each result line is password, tab, score with three decimals, tab, preview. Here the preview
  // is 16 Chinese characters, which are 32 GBK bytes; the English test's preview is also 32
  // characters long.
  Result r = run({"recover", "--utf8", path});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("2147483643\t1.000\t人们常说，时间就是金钱。可是我觉\n")) << r.out;
  EXPECT_EQ(r.err, "");

  // The output path "-" sends the deciphered text to standard output, where --utf8 turns it back
  // into the original UTF-8, CRLF included.
  r = run({"decrypt", "--utf8", "-p", "2147483643", path, "-"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, chineseUtf8);
}

TEST_F(RecoverTool, TextThatIsNoTextFitsNoPassword) {
  // 200 random bytes from seed 9: no password gives plausible text, so recover exits 1 with
  // nothing on standard output and a single line on standard error.
  const Result r = run({"recover", file("noise", randomBytes(200, 9))});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "quorlin-cipher: no password gives plausible text\n");
}

TEST_F(RecoverTool, KnownTextPicksThePassword) {
  const std::string englishFile = file("english", enciphered(english, 20240611));
  // --known keeps only the passwords whose deciphered text starts with these bytes, and --top 1
  // prints only the best of them.
  Result r = run({"recover", "--known", "It was a", "--top", "1", englishFile});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "20240611\t1.000\tIt was a bright cold day in Apri\n");
  EXPECT_EQ(r.err, "");

  const std::string chineseFile = file("chinese", enciphered(losslessUtf8ToGbk(chineseUtf8), 7));
  // The --known=value form works too, and with --utf8 the known text is given in UTF-8 while the
  // file holds GBK.
  r = run({"recover", "--utf8", "--known=人们常说", chineseFile});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("7\t1.000\t人们常说")) << r.out;

  // "It was the" differs from the real text at its ninth byte, so no password fits, and recover
  // exits 1 with its own message for that case.
  r = run({"recover", "--known", "It was the", englishFile});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "quorlin-cipher: no password gives a text that starts with the known text\n");

  // Three bytes known: a few thousand fit, the most plausible first.
  r = run({"recover", "--known", "It ", "--top", "3", englishFile});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("20240611\t1.000\t")) << r.out;
  // One line per password, and --top 3 gives exactly three.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);
  EXPECT_TRUE(r.err.empty()) << "only the password's text has the best score: " << r.err;
}

// Tabs, line breaks, backslashes and bytes that are no text are escaped, so one password is one line.
TEST_F(RecoverTool, ThePreviewIsOneLine) {
  // The plain bytes hold a tab, CR LF, a backslash, the control byte 0x01 and a GBK pair at the
  // end. The expected preview escapes each of the first four and, under --utf8, shows the pair
  // converted to UTF-8.
  const std::string plain =
      "a\tb\r\nc\\d\x01"
      "e\xB0\xA1";
  // The known text is the whole plain text.
  const Result r = run({"recover", "--known", plain, "--utf8", file("odd", enciphered(plain, 99))});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "99\t0.875\ta\\tb\\r\\nc\\\\d\\x01e啊\n");
}

// An empty file and a three-byte file: every password gives a text with the same best score, so
// --top 4 prints four lines and adds the warning.
TEST_F(RecoverTool, ShortFilesFitManyPasswords) {
  for (const std::string& plain : {std::string(), std::string("Hi!")}) {
    const Result r = run({"recover", "--top", "4", file("short", enciphered(plain, 5))});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4) << r.out;
    EXPECT_EQ(r.err,
              "quorlin-cipher: warning: many passwords give a text as plausible as these, the first of them shown; "
              "the file is too short to tell them apart\n");
    if (plain.empty()) {
      // With nothing to decipher, every password ties at 1.000, and the lines start at 0 and count
      // upward.
      EXPECT_EQ(r.out, "0\t1.000\t\n1\t1.000\t\n2\t1.000\t\n3\t1.000\t\n");
    }
  }
}

TEST_F(RecoverTool, BadArgumentsAndUnreadableFiles) {
  const std::string path = file("some", "text");
  // Cases: no file, two files, --top outside 1..1000 or not a number, --top with no value, --known
  // taking the path as its value and leaving no FILE, an empty --known, an unknown option, and a
  // value given to a flag.
  const std::vector<std::string> cases[] = {
      {"recover"},
      {"recover", path, path},
      {"recover", "--top", "0", path},
      {"recover", "--top", "1001", path},
      {"recover", "--top", "x", path},
      {"recover", path, "--top"},
      {"recover", "--known", path},
      {"recover", "--known=", path},
      {"recover", "--bogus", path},
      {"recover", "--utf8=yes", path},
  };
  for (const std::vector<std::string>& arguments : cases) {
    const Result r = run(arguments);
    const std::string what = testing::PrintToString(arguments);
    // Each case exits 2 with one line on standard error that starts with the tool's name, and
    // nothing on standard output.
    EXPECT_EQ(r.code, 2) << what;
    EXPECT_TRUE(r.err.starts_with("quorlin-cipher: ")) << what << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
    EXPECT_EQ(r.out, "") << what;
  }
  const std::string missing = file("missing");
  Result r = run({"recover", missing});
  EXPECT_EQ(r.code, 3);
  // A missing file fails at open and exits 3, with the system's error text after the quoted path.
  EXPECT_EQ(r.err, "quorlin-cipher: cannot open '" + missing + "': No such file or directory\n");
  const std::string folder = file("folder");
  std::filesystem::create_directory(folder);
  // A directory opens but cannot be read, so the message says "read" rather than "open".
  r = run({"recover", folder});
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.err, "quorlin-cipher: cannot read '" + folder + "': Is a directory\n");

  // --help after the command prints recover's own usage and exits 0.
  r = run({"recover", "--help"});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.out.starts_with("Usage: quorlin-cipher recover [options] FILE\n")) << r.out;
}

// decrypt judges the start of what it deciphers: a warning for a wrong password, with the same output and
// exit code; with --check, exit code 1 and no output at all.
TEST_F(RecoverTool, DecryptSaysWhenThePasswordLooksWrong) {
  const std::string path = file("english", enciphered(english, 31337));
  const std::string warning =
      "quorlin-cipher: warning: the decrypted text does not look like text: is the password right?\n";
  const std::string out = file("out");

  Result r = run({"decrypt", "-p", "31337", path, out});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(readBytes(out), english);

  // The exact bytes decrypt should write for the wrong password: the text enciphered with 31337,
  // deciphered with 31338.
  std::string wrong = enciphered(english, 31337);
  decipherBytes(wrong, 31338);
  for (const bool utf8 : {false, true}) {
    // out still holds the first run's output here, and each run passes --force.
    std::vector<std::string> arguments = {"decrypt", "--force", "-p", "31338", path, out};
    if (utf8) arguments.insert(arguments.begin() + 1, "--utf8");
    r = run(arguments);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, warning);
    // Under --utf8, the wrong bytes go out through the same GBK-to-UTF-8 conversion.
    EXPECT_EQ(readBytes(out), utf8 ? gbkToLosslessUtf8(wrong) : wrong);
  }

  // Removing out first lets the exists check below show that --check wrote no file at all.
  fs::remove(out);
  r = run({"decrypt", "--check", "-p", "31338", path, out});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err,
            "quorlin-cipher: the decrypted text does not look like text: is the password right? Nothing written\n");
  EXPECT_FALSE(fs::exists(out));
  r = run({"decrypt", "--check", "-p", "31338", path, "-"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");

  r = run({"decrypt", "--check", "-p", "31337", path, "-"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, english);
  // Nothing to judge in an empty file.
  r = run({"decrypt", "--check", "-p", "1", file("empty", ""), "-"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

// A right password is never called wrong, whatever the text holds: the euro sign, characters outside GBK,
// accented letters; recover finds such a password too.
TEST_F(RecoverTool, TextsWithAnyCharacterAreText) {
  const std::string german =
      "Sehr geehrte Frau Müller, vielen Dank für Ihre Äußerung. Ich schätze Ihre Offenheit sehr.";
  // The euro sign, a character outside GBK, an emoji and accented letters. Each must decipher
  // under --check with no warning and come back as the same UTF-8.
  for (const std::string& utf8 : {std::string("5 €"), std::string("Grüße 𠀀 😀"), german}) {
    const std::string path = file("text", enciphered(losslessUtf8ToGbk(utf8), 4711));
    const Result r = run({"decrypt", "--check", "--utf8", "-p", "4711", path, "-"});
    EXPECT_EQ(r.code, 0) << utf8;
    EXPECT_EQ(r.err, "") << utf8;
    EXPECT_EQ(r.out, utf8);
  }
  const Result r =
      run({"recover", "--top", "1", "--utf8", file("german", enciphered(losslessUtf8ToGbk(german), 4711))});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("4711\t")) << r.out;
}

}  // namespace
