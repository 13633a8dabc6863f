#include "platform/disk.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/codepages/wide.h"
#include "platform/win32/files/system_path.h"
#include "testing/temporary_directory.h"

namespace {

using Disk = TemporaryDirectoryTest;

DWORD systemAttributes(const std::string& path) { return GetFileAttributesW(gbkToWide(path).c_str()); }

TEST_F(Disk, WritesAndReadsWholeFiles) {
  std::string every;
  for (int b = 0; b < 256; ++b) every += char(b);
  const std::string file = path("every");
  ASSERT_TRUE(writeWholeFile(file, every + "\r\n\n" + every));
  EXPECT_EQ(readBytes(file), every + "\r\n\n" + every);  // no text mode anywhere
  ReadStatus status = READ_FAILED;
  EXPECT_EQ(readWholeFile(file, &status), every + "\r\n\n" + every);
  EXPECT_EQ(status, READ_DONE);

  ASSERT_TRUE(writeWholeFile(file, ""));
  EXPECT_EQ(readWholeFile(file, &status), "");
  EXPECT_EQ(status, READ_DONE);
  EXPECT_EQ(names(), std::vector<std::string>{"every"});  // no temporary file left

  for (const std::string& unreadable : {path("missing"), directory, std::string("NUL"), std::string()}) {
    status = READ_DONE;
    EXPECT_EQ(readWholeFile(unreadable, &status), "");
    EXPECT_EQ(status, READ_FAILED) << unreadable;
  }
  EXPECT_FALSE(writeWholeFile("", "x"));
  EXPECT_FALSE(writeWholeFile(directory, "x"));
  EXPECT_FALSE(writeWholeFile(path("no-folder\\file"), "x"));
}

TEST_F(Disk, AttributesAreTheSystemsHiddenAndReadOnly) {
  const std::string file = path("file");
  writeBytes(file, "old");
  const DWORD normal = systemAttributes(file);
  ASSERT_TRUE(setFileAttributes(file, ATTRIBUTE_HIDDEN));
  EXPECT_EQ(systemAttributes(file), normal | FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(fileAttributes(file), ATTRIBUTE_HIDDEN);

  // A hidden file is saved to and stays hidden.
  ASSERT_TRUE(writeWholeFile(file, "new"));
  EXPECT_EQ(readBytes(file), "new");
  EXPECT_EQ(fileAttributes(file), ATTRIBUTE_HIDDEN);

  ASSERT_TRUE(setFileAttributes(file, ATTRIBUTE_READONLY | ATTRIBUTE_HIDDEN));
  EXPECT_EQ(systemAttributes(file) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
            DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(fileAttributes(file), ATTRIBUTE_READONLY | ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(writeWholeFile(file, "refused"));
  EXPECT_EQ(readBytes(file), "new");

  ASSERT_TRUE(setFileAttributes(file, 0));
  EXPECT_EQ(systemAttributes(file), normal);
  EXPECT_EQ(fileAttributes(file), 0);
  EXPECT_EQ(fileAttributes(path("missing")), -1);
  EXPECT_FALSE(setFileAttributes(path("missing"), ATTRIBUTE_HIDDEN));
  EXPECT_EQ(names(), std::vector<std::string>{"file"});
}

TEST_F(Disk, ExistsForFilesAndDirectories) {
  writeBytes(path("file"), "");
  EXPECT_TRUE(fileExists(path("file")));
  EXPECT_TRUE(fileExists(directory));
  EXPECT_FALSE(fileExists(path("missing")));
  EXPECT_FALSE(fileExists(""));
}

// Names are GBK, converted with code page 936 whatever the system's ANSI code page is (Wine's is 1252).
TEST_F(Disk, ChineseNamesAreTheirCodePage936Characters) {
  const std::string folder = path("\xCC\xE1\xCA\xBE");  // 提示
  ASSERT_TRUE(CreateDirectoryW(gbkToWide(folder).c_str(), nullptr));
  const std::string file = folder + "\\\xD5\x5C.txt";  // 誠: its second byte is a backslash
  ASSERT_TRUE(writeWholeFile(file, "\xD5\x5C"));
  EXPECT_EQ(
      GetFileAttributesW((gbkToWide(directory) + L"\\\u63D0\u793A\\\u8AA0.txt").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
      0u);
  EXPECT_EQ(readWholeFile(file), "\xD5\x5C");
  EXPECT_TRUE(fileExists(file));
  ASSERT_TRUE(setFileAttributes(file, ATTRIBUTE_HIDDEN));
  EXPECT_EQ(fileAttributes(file), ATTRIBUTE_HIDDEN);
}

// The long form of an absolute path, made here without the code under test.
std::wstring longForm(const std::string& path) {
  std::wstring wide = gbkToWide(path);
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return L"\\\\?\\" + wide;
}

// Paths from below the classic limit of 260 characters to beyond it: each file is created, read,
// saved over, found and given attributes, through paths with "/" and ".." in them too.
TEST_F(Disk, LongPathsOpenAndSave) {
  std::vector<std::string> folders{directory};
  while (folders.back().size() < 300) {
    folders.push_back(folders.back() + "\\" + std::string(40, 'f') + "\xD5\x5C");  // ...誠
    ASSERT_TRUE(CreateDirectoryW(longForm(folders.back()).c_str(), nullptr));
  }
  std::vector<std::string> files;
  for (size_t length = 240; length <= 270; ++length)
    files.push_back(folders[3] + "/" + std::string(length - folders[3].size() - 1, 'x'));
  files.push_back(folders.back() + "\\..\\" + pathFileName(folders.back()) + "/./file");
  for (const std::string& file : files) {
    ASSERT_TRUE(writeWholeFile(file, "first")) << file.size();
    EXPECT_EQ(readWholeFile(file), "first") << file.size();
    ASSERT_TRUE(writeWholeFile(file, "second")) << file.size();
    EXPECT_EQ(readWholeFile(file), "second") << file.size();
    EXPECT_TRUE(fileExists(file)) << file.size();
    EXPECT_TRUE(setFileAttributes(file, ATTRIBUTE_HIDDEN)) << file.size();
    EXPECT_EQ(fileAttributes(file), ATTRIBUTE_HIDDEN) << file.size();
  }
  // Each file is where its path says (the last one in the deepest folder) and no temporary file is left:
  // removing them one by one checks it.
  for (size_t i = 0; i + 1 < files.size(); ++i) EXPECT_TRUE(DeleteFileW(longForm(files[i]).c_str()));
  EXPECT_TRUE(DeleteFileW(longForm(folders.back() + "\\file").c_str()));
  for (size_t i = folders.size() - 1; i > 0; --i) EXPECT_TRUE(RemoveDirectoryW(longForm(folders[i]).c_str())) << i;
}

// Windows opens a path this long only in its "\\?\" form (unless its long-path setting is on), Wine
// any path: so the forms themselves are checked here, from the length where they start.
TEST(SystemPath, LongPathsTakeTheirWholeLongForm) {
  const std::string folder(120, 'f'), deep = "C:\\" + folder + "\\" + folder;  // 244 characters
  const std::wstring longDeep = L"\\\\?\\" + gbkToWide(deep);
  struct Case {
    std::string path;
    std::wstring form;
  } cases[] = {
      {"C:\\short\\name.txt", L"C:\\short\\name.txt"},
      {"NUL", L"NUL"},
      {deep + "\\xy", gbkToWide(deep) + L"\\xy"},  // 247 characters
      {deep + "\\xyz", longDeep + L"\\xyz"},       // 248
      {deep + "\\\xD5\x5C.txt", longDeep + L"\\\u8AA0.txt"},
      {"C:/" + folder + "/" + folder + "/./sub/../name.txt", longDeep + L"\\name.txt"},
      {"\\\\server\\share\\" + folder + "\\" + folder,
       L"\\\\?\\UNC\\server\\share\\" + gbkToWide(folder + "\\" + folder)},
      {"\\\\?\\" + deep + "\\x/../y", longDeep + L"\\x/../y"},  // already whole: as it is
  };
  for (const Case& c : cases) EXPECT_EQ(systemPath(c.path), c.form) << c.path;
}

TEST(PathNames, SplitAtTheLastSeparatorOutsideACharacter) {
  struct Case {
    std::string path, directory, name;
  } cases[] = {
      {"C:\\a\\b.txt", "C:\\a", "b.txt"},
      {"C:/a/b.txt", "C:/a", "b.txt"},
      {"C:\\b.txt", "C:\\", "b.txt"},
      {"\\b.txt", "\\", "b.txt"},
      {"b.txt", ".", "b.txt"},
      {"a\\", "a", ""},
      {"C:\\\xD5\x5C", "C:\\", "\xD5\x5C"},                            // 誠
      {"C:\\\xD5\x5C\\\x81\x5C.txt", "C:\\\xD5\x5C", "\x81\x5C.txt"},  // 誠\乗.txt
      {"\xD5\x5C", ".", "\xD5\x5C"},
      {"a\\\x81\x30\x81\x30\\b", "a\\\x81\x30\x81\x30", "b"},  // a four-byte character
      {"a\x81\\b", ".", "a\x81\\b"},                           // the lead byte takes the backslash
      {"a\x81/b", "a\x81", "b"},                               // but never a slash
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pathDirectory(c.path), c.directory) << c.path;
    EXPECT_EQ(pathFileName(c.path), c.name) << c.path;
  }
}

}  // namespace
