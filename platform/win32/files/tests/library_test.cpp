/*
 * Tests that libraryFunction loads a library by its full path in the directory given to
 * setRunDirectory and finds an exported function in it. It also checks that a missing function or
 * a missing library returns null and puts a readable reason into the error string. The run
 * directory is a folder beside this program whose GBK name ends in the byte 5C, the same byte as a
 * backslash.
 */
#include "platform/library.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/disk.h"
#include "platform/win32/codepages/wide.h"

namespace {

// The folder of the test library beside this program: "誠", whose GBK bytes are D5 5C.
std::string libraryDirectory() {
  wchar_t name[MAX_PATH];
  // GetModuleFileNameW returns the count of characters it copied, so the string holds exactly the
  // path. find_last_of then cuts the program's own name off it.
  const std::wstring path(name, GetModuleFileNameW(nullptr, name, MAX_PATH));
  return wideToGbk(path.substr(0, path.find_last_of(L'\\'))) + "\\\xD5\x5C";
}

std::string moduleFileName(HMODULE module) {
  wchar_t name[MAX_PATH];
  return wideToGbk(std::wstring(name, GetModuleFileNameW(module, name, MAX_PATH)));
}

TEST(Library, LoadsFromTheRunDirectoryByFullPath) {
  setRunDirectory(libraryDirectory());
  std::string error;
  const auto answer =
      reinterpret_cast<int (*)()>(libraryFunction("quorlin_test_library.dll", "quorlinTestAnswer", &error));
  ASSERT_NE(answer, nullptr) << error;
  EXPECT_EQ(answer(), 42);
  // The handle of the already loaded library gives back the file it came from, which shows it was
  // loaded from the run directory.
  EXPECT_EQ(moduleFileName(GetModuleHandleW(L"quorlin_test_library.dll")),
            libraryDirectory() + "\\quorlin_test_library.dll");

  EXPECT_EQ(libraryFunction("quorlin_test_library.dll", "noSuchFunction", &error), nullptr);
  EXPECT_EQ(error, "quorlin_test_library.dll: noSuchFunction not found");
}

TEST(Library, AMissingLibraryTellsWhyAtItsFullPath) {
  setRunDirectory(libraryDirectory());
  std::string error;
  EXPECT_EQ(libraryFunction("quorlin_missing.dll", "anything", &error), nullptr);
  // rfind at position 0 is a starts-with check: the path and the system's error 126 must lead, and
  // any system text after them may vary.
  EXPECT_EQ(error.rfind(libraryDirectory() + "\\quorlin_missing.dll: error 126", 0), 0u) << error;
}

}  // namespace
