/*
 * Reads, saves, checks and sets attributes of files named by GBK paths, each turned by systemPath
 * into the wide form the W calls take. Saves run openSave, writeSave, commitSave, so the target
 * changes only once the new bytes are whole.
 */
#include "platform/disk.h"

#include <windows.h>

#include <cstdint>

#include "platform/gbk_codec.h"
#include "platform/save_file.h"
#include "platform/win32/files/system_path.h"

namespace {

// Empty until setRunDirectory stores a path; runDirectory returns a copy of it.
std::string runDirectoryPath;

// The attributes that setFileAttributes leaves as they are; the system takes no others from it.
constexpr DWORD otherAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                  FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;

// Where the path's last name starts: after its last separator ("\" or "/"), or 0. A GBK character's
// second byte may be 0x5C, the backslash, so the bytes are read a character at a time.
size_t lastSeparator(const std::string& path) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto b = static_cast<unsigned char>(path[i]);
    const auto next = i + 1 < path.size() ? static_cast<unsigned char>(path[i + 1]) : 0;
    if (isGbkLead(b) && next >= 0x40 && next != 0x7F && next != 0xFF) ++i;
    else if (b == '\\' || b == '/') last = i;
  }
  return last;
}

}  // namespace

std::string readWholeFile(const std::string& path, ReadStatus* status) {
  ReadStatus ignored;
  ReadStatus& result = status ? *status : ignored;
  // Starts as failed so every early return reports READ_FAILED; only a disk file whose size is
  // known reaches READ_DONE.
  result = READ_FAILED;
  if (path.empty()) return {};
  // A directory does not open this way; a device does, and is refused by its type.
  const HANDLE file =
      CreateFileW(systemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  LARGE_INTEGER size{};
  std::string bytes;
  // A device such as NUL keeps READ_FAILED here, so the loop below never runs.
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size)) {
    result = READ_DONE;
    if (uint64_t(size.QuadPart) > maxReadSize) result = READ_TOO_LARGE;
    else bytes.reserve(size_t(size.QuadPart));
  }
  char buffer[65536];
  while (result == READ_DONE) {
    DWORD n = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) result = READ_FAILED;
    else if (n == 0) break;
    else if (bytes.size() + n > maxReadSize) result = READ_TOO_LARGE;  // grown while read
    else bytes.append(buffer, n);
  }
  CloseHandle(file);
  // Any status but READ_DONE gives an empty string, never part of the file.
  if (result != READ_DONE) bytes.clear();
  return bytes;
}

bool writeWholeFile(const std::string& path, const std::string& bytes) {
  // The first step with a nonzero error number ends the chain, and the SaveFile destructor then
  // cancels the save, deleting any temporary file.
  SaveFile save;
  return !path.empty() && !openSave(save, path, true).number && !writeSave(save, bytes.data(), bytes.size()).number &&
         !commitSave(save).number;
}

bool fileExists(const std::string& path) {
  return !path.empty() && GetFileAttributesW(systemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool setFileAttributes(const std::string& path, int attributes) {
  if (path.empty()) return false;
  const std::wstring name = systemPath(path);
  const DWORD current = GetFileAttributesW(name.c_str());
  if (current == INVALID_FILE_ATTRIBUTES) return false;
  // Of the current bits only those in otherAttributes stay, read-only and hidden come from the
  // flags alone, and nothing left is passed as FILE_ATTRIBUTE_NORMAL.
  DWORD next = current & otherAttributes;
  if (attributes & ATTRIBUTE_READONLY) next |= FILE_ATTRIBUTE_READONLY;
  if (attributes & ATTRIBUTE_HIDDEN) next |= FILE_ATTRIBUTE_HIDDEN;
  return SetFileAttributesW(name.c_str(), next != 0 ? next : FILE_ATTRIBUTE_NORMAL) != 0;
}

int fileAttributes(const std::string& path) {
  const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(systemPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return -1;
  return (attributes & FILE_ATTRIBUTE_READONLY ? ATTRIBUTE_READONLY : 0) |
         (attributes & FILE_ATTRIBUTE_HIDDEN ? ATTRIBUTE_HIDDEN : 0);
}

std::string pathDirectory(const std::string& path) {
  const size_t separator = lastSeparator(path);
  if (separator == std::string::npos) return ".";
  // A root ("\", "C:\") keeps its separator.
  const bool root = separator == 0 || (separator == 2 && path[1] == ':');
  return path.substr(0, root ? separator + 1 : separator);
}

std::string pathFileName(const std::string& path) {
  const size_t separator = lastSeparator(path);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string runDirectory() { return runDirectoryPath; }

void setRunDirectory(const std::string& directory) { runDirectoryPath = directory; }
