// quorlin-cipher's sealed files on real files: seal, decrypt and upgrade, the passphrase's sources, the
// outcomes of a file that does not open, and age's own files both ways.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cipher/cli/tests/cipher_tool.h"
#include "platform/textbridge.h"
#include "testing/random_bytes.h"

namespace {

namespace fs = std::filesystem;

constexpr char fast[] = "--work-factor=10";
const std::string secret = "QUORLIN_PASSPHRASE=correct horse 马";

class SealedTool : public CipherTool {
 protected:
  // Runs a shell command line in the work folder; its exit status.
  int shell(const std::string& line) {
    const std::string command = "cd " + ::quoted(path("work")) + " && " + line + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The tool with arguments on a terminal of its own (script's pseudo-terminal), typing lines there.
  Result onTerminal(const std::string& lines, const std::vector<std::string>& arguments) {
    std::string command = QUORLIN_CIPHER_TOOL;
    for (const std::string& word : arguments) command += " " + ::quoted(word);
    command += " 2>" + ::quoted(path("stderr"));
    shellSetup = "printf " + ::quoted(lines) + " | script -q -E never -ec " + ::quoted(command) + " /dev/null >" +
                 ::quoted(path("terminal")) + "; exit $? #";
    Result r = run({});
    shellSetup.clear();
    return r;
  }
};

TEST_F(SealedTool, SealAndDecryptRoundTrip) {
  struct Case {
    std::string plain;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"", {}},
      {"x", {"--armor"}},
      {randomBytes(65536, 1), {}},
      {randomBytes(65537, 2), {"--armor"}},
      {randomBytes((5 << 20) / 2 + 3, 3), {}},  // pieces of the read cut chunks
  };
  for (const Case& c : cases) {
    writeBytes(file("plain"), c.plain);
    std::vector<std::string> arguments = {"seal", "--force", fast};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {file("plain"), file("sealed")});
    Result r = run(arguments, {}, {secret});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string sealed = readBytes(file("sealed"));
    EXPECT_TRUE(sealed.starts_with(c.options.empty() ? "age-encryption.org/v1\n-> scrypt "
                                                     : "-----BEGIN AGE ENCRYPTED FILE-----\n"));
    r = run({"decrypt", file("sealed"), "-"}, {}, {secret});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.out == c.plain) << c.plain.size() << " bytes";
    EXPECT_EQ(r.err, "");
  }
  // From standard input to standard output, with --utf8 both ways: the payload is GBK.
  const std::string text = "你好，世界！€ Grüße 😀\r\n";
  Result r = run({"seal", "--utf8", fast, "-", "-"}, text, {secret});
  ASSERT_EQ(r.code, 0) << r.err;
  writeBytes(file("text.age"), r.out);
  r = run({"decrypt", file("text.age"), "-"}, {}, {secret});
  EXPECT_EQ(r.out, losslessUtf8ToGbk(text));
  r = run({"decrypt", "--utf8", file("text.age"), "-"}, {}, {secret});
  EXPECT_EQ(r.out, text);
  EXPECT_EQ(workNames(), (std::vector<std::string>{"plain", "sealed", "text.age"}));
}

TEST_F(SealedTool, PassphraseSources) {
  writeBytes(file("plain"), "text");
  writeBytes(file("phrase"), "correct horse \xE9\xA9\xAC\r\nsecond line");
  Result r = run({"seal", fast, "--passphrase-file", file("phrase"), file("plain"), file("a.age")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(run({"decrypt", file("a.age"), "-"}, {}, {secret}).out, "text") << "the file's first line";

  // On a terminal: asked twice for a new file, once to open one; without echo.
  r = onTerminal("terminal pass\nterminal pass\n", {"seal", fast, file("plain"), file("b.age")});
  ASSERT_EQ(r.code, 0) << readBytes(path("stderr"));
  EXPECT_EQ(readBytes(path("terminal")).find("terminal pass"), std::string::npos) << "echoed";
  r = onTerminal("terminal pass\n", {"decrypt", file("b.age"), file("b.txt")});
  ASSERT_EQ(r.code, 0) << readBytes(path("stderr"));
  EXPECT_EQ(readBytes(file("b.txt")), "text");
  r = onTerminal("one\nanother\n", {"seal", fast, file("plain"), file("c.age")});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(readBytes(path("stderr")), "quorlin-cipher: the two passphrases differ: nothing written\n");

  // No passphrase to be had, an empty one, or two of them: 2, and nothing written.
  writeBytes(file("empty-line"), "\nmore");
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> environment;
    std::string message;
  };
  const Case cases[] = {
      {{}, {}, "no passphrase: give --passphrase-file or QUORLIN_PASSPHRASE, or run on a terminal (see --help)"},
      {{}, {"QUORLIN_PASSPHRASE="}, "the passphrase is empty: an empty one is refused"},
      {{"--passphrase-file", file("empty-line")}, {}, "the passphrase is empty: an empty one is refused"},
      {{"--passphrase-file", file("phrase")},
       {secret},
       "more than one passphrase: give only one of --passphrase-file and QUORLIN_PASSPHRASE"},
  };
  shellSetup = "exec setsid -w ";  // no controlling terminal to ask on
  for (const Case& c : cases) {
    for (const std::string command : {"seal", "decrypt"}) {
      std::vector<std::string> arguments = {command};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      arguments.insert(arguments.end(), {command == "seal" ? file("plain") : file("a.age"), file("out")});
      r = run(arguments, {}, c.environment);
      EXPECT_EQ(r.code, 2) << command << " " << c.message;
      EXPECT_EQ(r.err, "quorlin-cipher: " + c.message + "\n") << command;
    }
  }
  EXPECT_FALSE(fs::exists(file("out")));
}

// Each way a sealed file fails to open has its own message and the exit status 5. A file output never
// appears; standard output has the chunks that checked out before the failure.
TEST_F(SealedTool, FilesThatDoNotOpen) {
  const std::string plain = randomBytes(3 * 65536 + 100, 4);
  writeBytes(file("plain"), plain);
  ASSERT_EQ(run({"seal", fast, file("plain"), file("good.age")}, {}, {secret}).code, 0);
  const std::string good = readBytes(file("good.age"));
  const size_t payload = good.find("\n---") + good.substr(good.find("\n---") + 1).find('\n') + 2;
  std::string header = good;
  header[payload - 3] ^= 1;  // in the header's MAC
  std::string lastChunk = good;
  lastChunk[good.size() - 5] ^= 1;
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> environment;
    std::string message;
    size_t streamed;  // the plain bytes that reach standard output
  };
  const Case cases[] = {
      {"wrong", good, {"QUORLIN_PASSPHRASE=wrong"}, "wrong passphrase", 0},
      {"header", header, {secret}, "header damaged or altered", 0},
      {"payload", lastChunk, {secret}, "payload damaged, altered or cut short", 3 * 65536},
      {"cut",
       good.substr(0, payload + 16 + 2 * (65536 + 16)),
       {secret},
       "payload damaged, altered or cut short",
       65536},
      {"appended", good + "x", {secret}, "payload damaged, altered or cut short", 3 * 65536},
  };
  for (const Case& c : cases) {
    const std::string input = file(c.name + ".age");
    writeBytes(input, c.bytes);
    Result r = run({"decrypt", input, file("out")}, {}, c.environment);
    EXPECT_EQ(r.code, 5) << c.name;
    EXPECT_EQ(r.err, "quorlin-cipher: '" + input + "': " + c.message + "\n") << c.name;
    EXPECT_FALSE(fs::exists(file("out"))) << c.name;
    r = run({"decrypt", input, "-"}, {}, c.environment);
    EXPECT_EQ(r.code, 5) << c.name;
    EXPECT_EQ(r.out.size(), c.streamed) << c.name;
    EXPECT_TRUE(r.out == plain.substr(0, c.streamed)) << c.name;
    fs::remove(input);
  }
  // A sealed file is never read as a legacy one, and a legacy one needs its password.
  Result r = run({"decrypt", "-p", "5", file("good.age"), "-"}, {}, {"QUORLIN_PASSPHRASE=wrong"});
  EXPECT_EQ(r.code, 5);
  EXPECT_EQ(r.out, "");
  writeBytes(file("legacy"), enciphered("legacy text", 5));
  shellSetup = "exec setsid -w ";
  r = run({"decrypt", file("legacy"), "-"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "quorlin-cipher: no password: give -p, --password-file or QUORLIN_PASSWORD (see --help)\n");
  EXPECT_EQ(workNames(), (std::vector<std::string>{"good.age", "legacy", "plain"}));
}

TEST_F(SealedTool, UpgradeSealsALegacyFile) {
  const std::string text = losslessUtf8ToGbk("人们常说，时间就是金钱。可是我觉得，时间比金钱更宝贵。\r\n");
  writeBytes(file("legacy"), enciphered(text, 2024));
  Result r = run({"upgrade", "-p", "2024", fast, file("legacy"), file("a.age")}, {}, {secret});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(run({"decrypt", file("a.age"), "-"}, {}, {secret}).out, text);

  r = run({"upgrade", "--recover", "--armor", fast, file("legacy"), file("b.age")}, {}, {secret});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.err.starts_with("quorlin-cipher: warning: using the password 2024, the likeliest")) << r.err;
  EXPECT_EQ(run({"decrypt", file("b.age"), "-"}, {}, {secret}).out, text);

  // Noise has no plausible password; a sealed file is no legacy one.
  writeBytes(file("noise"), randomBytes(300, 5));
  r = run({"upgrade", "--recover", fast, file("noise"), file("c.age")}, {}, {secret});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "quorlin-cipher: no password gives plausible text: '" + file("noise") + "' left as it is\n");
  r = run({"upgrade", "-p", "1", fast, file("a.age"), file("c.age")}, {}, {secret});
  EXPECT_EQ(r.code, 2);
  r = run({"recover", file("a.age")});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err,
            "quorlin-cipher: '" + file("a.age") + "' is a sealed file: it has a passphrase, and no password to find\n");
  r = run({"upgrade", "-p", "1", "--recover", file("legacy"), file("c.age")}, {}, {secret});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(workNames(), (std::vector<std::string>{"a.age", "b.age", "legacy", "noise"}));
}

// age itself reads a sealed file, and decrypt reads a file age made; a file age sealed to a key is told
// apart. age reads passphrases only from a terminal.
TEST_F(SealedTool, AgeReadsOursAndWeReadAges) {
  if (shell("command -v age && command -v age-keygen") != 0) GTEST_SKIP() << "no age here";
  const std::string plain = randomBytes(65537, 6);
  writeBytes(file("plain"), plain);
  ASSERT_EQ(run({"seal", fast, file("plain"), file("ours.age")}, {}, {"QUORLIN_PASSPHRASE=pass"}).code, 0);
  ASSERT_EQ(shell("printf 'pass\\n' | script -q -E never -ec 'age -d ours.age > from-ours' /dev/null"), 0);
  EXPECT_TRUE(readBytes(file("from-ours")) == plain);

  ASSERT_EQ(shell("printf 'pass\\npass\\n' | script -q -E never -ec 'age -p -a -o theirs.age plain' /dev/null"), 0);
  Result r = run({"decrypt", file("theirs.age"), "-"}, {}, {"QUORLIN_PASSPHRASE=pass"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out == plain);

  ASSERT_EQ(shell("age-keygen -o key && age -r \"$(age-keygen -y key)\" -o keyed.age plain"), 0);
  r = run({"decrypt", file("keyed.age"), "-"}, {}, {"QUORLIN_PASSPHRASE=pass"});
  EXPECT_EQ(r.code, 5);
  EXPECT_EQ(r.err,
            "quorlin-cipher: '" + file("keyed.age") + "': not a passphrase file: it is sealed to other recipients\n");
}

// Options that do not fit the command, and settings out of range: 2, one line, nothing written.
TEST_F(SealedTool, OptionsThatDoNotFitAreRefused) {
  writeBytes(file("in"), "text");
  const std::string in = file("in");
  const std::string out = file("out");
  const std::vector<std::string> cases[] = {
      {"seal", "-p", "1", in, out},
      {"seal", "--work-factor", "0", in, out},
      {"seal", "--work-factor", "23", in, out},
      {"seal", "--work-factor", "x", in, out},
      {"seal", "--check", in, out},
      {"seal", "--recover", in, out},
      {"encrypt", "-p", "1", "--armor", in, out},
      {"encrypt", "-p", "1", "--passphrase-file", in, in, out},
      {"decrypt", "--work-factor", "10", in, out},
      {"upgrade", in, out},
      {"upgrade", "--utf8", "-p", "1", in, out},
  };
  for (const std::vector<std::string>& arguments : cases) {
    const Result r = run(arguments, {}, {secret});
    const std::string what = testing::PrintToString(arguments);
    EXPECT_EQ(r.code, 2) << what;
    EXPECT_TRUE(r.err.starts_with("quorlin-cipher: ")) << what << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
  }
  const Result r = run({"seal", "--passphrase-file", file("missing"), in, out});
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.err,
            "quorlin-cipher: cannot read passphrase file '" + file("missing") + "': No such file or directory\n");
  EXPECT_EQ(workNames(), std::vector<std::string>{"in"});
}

}  // namespace
