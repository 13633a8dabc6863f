// Sealed files and the real age tool (Debian's age 1.1.1), both ways. age reads a passphrase only from
// a terminal, so it runs under script(1), whose pseudo-terminal is fed the answers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cipher/sealed/sealed.h"
#include "testing/random_bytes.h"
#include "testing/temporary_directory.h"

namespace {

class SealedAge : public TemporaryDirectoryTest {
 protected:
  // Runs an age command line on a terminal that answers each prompt with passphrase; age's exit status.
  int age(const std::string& arguments, const std::string& passphrase, int prompts) {
    std::string answers;
    for (int i = 0; i < prompts; ++i) answers += passphrase + "\n";
    writeBytes(path("answers"), answers);
    const std::string command =
        "script -q -E never -ec 'age " + arguments + "' /dev/null < '" + path("answers") + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

const std::string nonAscii = "密码 pässphrase";

}  // namespace

TEST_F(SealedAge, AgeOpensWhatWeSeal) {
  const size_t sizes[] = {0, 1, 65535, 65536, 65537, 2 * 65536, 3 << 20};
  for (size_t i = 0; i < std::size(sizes); ++i) {
    const bool armor = i % 2 == 1;
    const std::string passphrase = i % 3 == 0 ? nonAscii : "plain words";
    SCOPED_TRACE(testing::Message() << sizes[i] << (armor ? " armoured" : " binary"));
    const std::string plain = randomBytes(sizes[i], static_cast<unsigned>(i));
    std::string file;
    ASSERT_EQ(sealBytes(plain, passphrase, file, 10, armor), SealStatus::done);
    writeBytes(path("ours.age"), file);
    std::remove(path("out").c_str());
    // (age writes no file for an empty payload.)
    ASSERT_EQ(age("-d -o " + path("out") + " " + path("ours.age"), passphrase, 1), 0);
    EXPECT_TRUE(readBytes(path("out")) == plain);
    EXPECT_NE(age("-d -o " + path("wrong") + " " + path("ours.age"), passphrase + "!", 1), 0);
  }
}

TEST_F(SealedAge, WeOpenWhatAgeSeals) {
  // age seals with work factor 18 whatever is asked: few files, each about a second.
  const struct {
    size_t size;
    bool armor;
    std::string passphrase;
  } cases[] = {{0, false, "plain words"}, {65536, true, nonAscii}, {3 << 20, false, nonAscii}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string plain = randomBytes(c.size, 9);
    writeBytes(path("plain"), plain);
    ASSERT_EQ(
        age(std::string(c.armor ? "-a " : "") + "-p -o " + path("theirs.age") + " " + path("plain"), c.passphrase, 2),
        0);
    const std::string file = readBytes(path("theirs.age"));
    EXPECT_TRUE(isSealed(file));
    std::string back = "untouched";
    if (c.size == 0) {  // (each attempt costs a scrypt of work factor 18)
      EXPECT_EQ(unsealBytes(file, c.passphrase + " ", back), SealStatus::wrongPassphrase);
      EXPECT_EQ(back, "untouched");
    }
    ASSERT_EQ(unsealBytes(file, c.passphrase, back), SealStatus::done);
    EXPECT_TRUE(back == plain);
  }
}

TEST_F(SealedAge, AFileForAKeyIsNotAPassphraseFile) {
  writeBytes(path("plain"), "text");
  const std::string key = path("key"), file = path("keyed.age");
  ASSERT_EQ(
      std::system(("age-keygen -o '" + key + "' 2>/dev/null && age -e -i '" + key + "' -o '" + file + "' '" +
                   path("plain") + "' && age -a -e -i '" + key + "' -o '" + file + ".asc' '" + path("plain") + "'")
                      .c_str()),
      0);
  for (const std::string& name : {file, file + ".asc"}) {
    std::string plain = "untouched";
    EXPECT_EQ(unsealBytes(readBytes(name), "any", plain), SealStatus::notPassphraseFile) << name;
    EXPECT_EQ(plain, "untouched");
  }
}
