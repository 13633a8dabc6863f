#include "platform/win32/files/system_path.h"

#include <windows.h>

#include "platform/win32/codepages/wide.h"

namespace {

// Folders take 12 characters less than files (room for an 8.3 name), so from this length on a path
// takes the long form.
constexpr size_t longPath = MAX_PATH - 12;

bool startsWith(const std::wstring& text, std::wstring_view prefix) { return text.starts_with(prefix); }

}  // namespace

std::wstring systemPath(std::string_view gbkPath) {
  std::wstring path = gbkToWide(gbkPath);
  if (path.size() < longPath || startsWith(path, L"\\\\?\\") || startsWith(path, L"\\\\.\\")) return path;
  // The long form skips the system's reading of the name, so it must be whole already: absolute, with
  // backslashes only, and no "." or "..", as GetFullPathNameW makes it.
  std::wstring full(path.size() + MAX_PATH, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length);
    length = GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) return path;
  full.resize(length);
  if (startsWith(full, L"\\\\?\\") || startsWith(full, L"\\\\.\\")) return full;
  if (startsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
  return L"\\\\?\\" + full;
}
