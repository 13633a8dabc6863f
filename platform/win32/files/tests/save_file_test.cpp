/*
 * Tests the save sequence of openSave, any number of writeSave calls, then commitSave or
 * cancelSave, run against a temporary directory. The bytes go to a temporary file beside the
 * target, and only the commit puts them in its place. A refused save, a cancelled save, and a
 * SaveFile destroyed without a commit all leave the target and the directory as they were. Without
 * replace, the save keeps any existing file, even one that appears between open and commit. A
 * replaced file keeps its hidden and system attributes.
 */
#include "platform/save_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/win32/codepages/wide.h"
#include "testing/random_bytes.h"
#include "testing/temporary_directory.h"

namespace {

using SaveFileTest = TemporaryDirectoryTest;

// Each step runs only while the error number is still 0, so the result is the first failure, or 0
// when all three steps succeed.
SaveError save(const std::string& path, const std::string& bytes, bool replace = true) {
  SaveFile file;
  SaveError error = openSave(file, path, replace);
  if (!error.number) error = writeSave(file, bytes.data(), bytes.size());
  if (!error.number) error = commitSave(file);
  return error;
}

TEST_F(SaveFileTest, RefusalsLeaveEverythingAsItWas) {
  writeBytes(path("read-only"), "old");
  // With replace this target gives EACCES. Without replace it gives EEXIST, so the file's
  // existence is reported before its read-only attribute.
  ASSERT_TRUE(SetFileAttributesW(gbkToWide(path("read-only")).c_str(), FILE_ATTRIBUTE_READONLY));
  writeBytes(path("existing"), "old");
  ASSERT_TRUE(CreateDirectoryW(gbkToWide(path("folder")).c_str(), nullptr));
  struct Case {
    std::string target;
    bool replace;
    int number;
    std::string message;
  } cases[] = {
      {path("read-only"), true, EACCES, "the file is read-only"},
      {path("existing"), false, EEXIST, "File exists"},
      {path("read-only"), false, EEXIST, "File exists"},
      {path("folder"), true, EISDIR, "Is a directory"},
      {path("missing\\file"), true, ENOENT, "No such file or directory"},
      {"NUL", true, EINVAL, "not a regular file"},
      {"", true, ENOENT, "No such file or directory"},
  };
  for (const Case& c : cases) {
    const SaveError error = save(c.target, "new", c.replace);
    EXPECT_EQ(error.number, c.number) << c.target;
    EXPECT_EQ(error.message, c.message) << c.target;
  }
  EXPECT_EQ(readBytes(path("read-only")), "old");
  EXPECT_EQ(readBytes(path("existing")), "old");
  // Exactly these three names remain, so no refused save left its temporary file behind.
  EXPECT_EQ(names(), (std::vector<std::string>{"existing", "folder", "read-only"}));
  EXPECT_EQ(names("folder"), std::vector<std::string>{});
}

TEST_F(SaveFileTest, ACancelledSaveLeavesTheTargetAndNoTemporary) {
  writeBytes(path("a"), "old");
  {
    SaveFile file;
    ASSERT_EQ(openSave(file, path("a"), true).number, 0);
    ASSERT_EQ(writeSave(file, "abandoned", 9).number, 0);
    // The temporary file exists from openSave on, well before any commit.
    EXPECT_EQ(names().size(), 2u);  // the temporary file beside the target
    cancelSave(file);
    EXPECT_EQ(names(), std::vector<std::string>{"a"});
    // The same SaveFile is reused after the cancel. When the scope ends without a commit, its
    // destruction must remove this second temporary file, as the checks after the block show.
    ASSERT_EQ(openSave(file, path("b"), true).number, 0);
  }  // destroyed without a commit
  EXPECT_EQ(readBytes(path("a")), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"a"});
}

TEST_F(SaveFileTest, LongSavesInWritesOfAnySizeKeepEveryByte) {
  // 3 MiB plus 12345 bytes, generated from seed 7. A 1 MiB step gives four writes, the last of
  // 12345 bytes. A 4099-byte step ends in a partial write. The whole size gives a single write.
  const std::string bytes = randomBytes(3 * (1 << 20) + 12345, 7);
  for (const size_t step : {size_t(1) << 20, size_t(4099), bytes.size()}) {
    SaveFile file;
    ASSERT_EQ(openSave(file, path("long"), true).number, 0);
    for (size_t at = 0; at < bytes.size(); at += step)
      ASSERT_EQ(writeSave(file, bytes.data() + at, std::min(step, bytes.size() - at)).number, 0);
    // written adds up the bytes of every writeSave call since openSave.
    EXPECT_EQ(file.written, int64_t(bytes.size()));
    ASSERT_EQ(commitSave(file).number, 0);
    EXPECT_EQ(readBytes(path("long")), bytes) << step;
  }
  EXPECT_EQ(names(), std::vector<std::string>{"long"});
}

TEST_F(SaveFileTest, WithoutReplaceAFileThatAppearedMeanwhileIsKept) {
  SaveFile file;
  ASSERT_EQ(openSave(file, path("out"), false).number, 0);
  ASSERT_EQ(writeSave(file, "mine", 4).number, 0);
  // Another writer creates the target after the open. The commit without replace must then fail
  // with EEXIST, keep that file, and drop its own temporary file.
  writeBytes(path("out"), "theirs");
  EXPECT_EQ(commitSave(file).number, EEXIST);
  EXPECT_EQ(readBytes(path("out")), "theirs");
  EXPECT_EQ(names(), std::vector<std::string>{"out"});
}

TEST_F(SaveFileTest, ReplacedFilesKeepTheirAttributes) {
  // The first round uses hidden alone, the second hidden together with system.
  for (const DWORD attributes : {DWORD(FILE_ATTRIBUTE_HIDDEN), DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)}) {
    const std::wstring target = gbkToWide(path("kept"));
    writeBytes(path("kept"), "old");
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), attributes));
    ASSERT_EQ(save(path("kept"), "new").number, 0);
    EXPECT_EQ(readBytes(path("kept")), "new");
    EXPECT_EQ(GetFileAttributesW(target.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), attributes);
    // Makes the file normal again, so the next round's writeBytes starts from an ordinary file.
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(SaveFileTest, TheLongestNamesSave) {
  // 255 characters is the longest single name component NTFS allows, so both saves must succeed at
  // that length.
  const std::string name(255, 'n');
  ASSERT_EQ(save(path(name), "first").number, 0);
  ASSERT_EQ(save(path(name), "second").number, 0);
  EXPECT_EQ(readBytes(path(name)), "second");
  EXPECT_EQ(names(), std::vector<std::string>{name});
}

}  // namespace
