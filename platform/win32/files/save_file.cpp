#include "platform/save_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "platform/win32/codepages/wide.h"
#include "platform/win32/files/system_path.h"
#include "platform/win32/files/system_error.h"

struct SaveState {
  DWORD attributes = 0;  // the target's file attributes; 0: a new file
};

namespace {

// The most one write call takes: the C runtime's count is an unsigned int.
constexpr size_t largestWrite = 1 << 20;

// The longest name of a file, in UTF-16 code units.
constexpr size_t longestName = 255;

// What the temporary file takes over from the file it replaces: the read-only one is refused.
constexpr DWORD keptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

SaveError failure(int number, const char* message = nullptr) {
  return {number, message ? message : std::strerror(number)};
}

SaveError lastFailure() { return failure(errnoOfSystemError(GetLastError())); }

// Is the existing file at target one that a save may replace? A device name (CON, NUL, ...) is not.
SaveError checkRegular(const std::wstring& target) {
  const HANDLE file = CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return lastFailure();
  const DWORD type = GetFileType(file);
  CloseHandle(file);
  return type == FILE_TYPE_DISK ? SaveError{} : failure(EINVAL, "not a regular file");
}

// Creates a new temporary file beside target, of a name no other file has, cut to the longest name.
SaveError openTemporary(SaveFile& save, const std::wstring& target) {
  const size_t slash = target.find_last_of(L"\\/");
  const size_t nameAt = slash == std::wstring::npos ? 0 : slash + 1;
  const std::wstring name = target.substr(nameAt);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring suffix = L"." + std::to_wstring(100000 + random() % 900000);
    const std::wstring temporary =
        target.substr(0, nameAt) + L"." + name.substr(0, longestName - 1 - suffix.size()) + suffix;
    // Shared for deletion only: quorlin-cipher's interrupt handler removes the file while it is open.
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return lastFailure();
    }
    save.fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (save.fd < 0) {
      CloseHandle(file);
      DeleteFileW(temporary.c_str());
      return failure(EMFILE);
    }
    save.temporary = wideToGbk(temporary);
    return {};
  }
  return failure(EEXIST);
}

// The flushed temporary file in the target's place. ReplaceFileW keeps what the target had (attributes,
// security, streams); a new file, or one ReplaceFileW cannot replace, is moved there, having taken the
// target's attributes first.
SaveError putInPlace(const SaveFile& save, const std::wstring& temporary, const std::wstring& target) {
  const DWORD attributes = save.state->attributes;
  if (attributes != 0) {
    SetFileAttributesW(temporary.c_str(), attributes & keptAttributes);
    if (save.replace && ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, 0, nullptr, nullptr)) return {};
  }
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (save.replace ? MOVEFILE_REPLACE_EXISTING : 0);
  return MoveFileExW(temporary.c_str(), target.c_str(), flags) ? SaveError{} : lastFailure();
}

}  // namespace

SaveFile::SaveFile() : state(std::make_unique<SaveState>()) {}

SaveFile::~SaveFile() { cancelSave(*this); }

SaveError openSave(SaveFile& save, const std::string& path, bool replace) {
  cancelSave(save);
  save.replace = replace;
  save.written = 0;
  save.state->attributes = 0;
  if (path.empty()) return failure(ENOENT);

  const std::wstring target = systemPath(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return lastFailure();
  } else {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return failure(EISDIR);
    if (const SaveError error = checkRegular(target); error.number) return error;
    if (!replace) return failure(EEXIST);
    if (attributes & FILE_ATTRIBUTE_READONLY) return failure(EACCES, "the file is read-only");
    save.state->attributes = attributes;
  }
  save.target = path;
  return openTemporary(save, target);
}

SaveError writeSave(SaveFile& save, const char* data, size_t size) {
  if (SaveError error = writeFully(save.fd, data, size); error.number) return error;
  save.written += int64_t(size);
  return {};
}

SaveError commitSave(SaveFile& save) {
  if (save.fd < 0) return failure(EBADF);
  SaveError error;
  if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(save.fd)))) error = lastFailure();
  if (_close(std::exchange(save.fd, -1)) != 0 && !error.number) error = failure(errno);
  const std::wstring temporary = systemPath(save.temporary);
  if (!error.number) error = putInPlace(save, temporary, systemPath(save.target));
  if (error.number) DeleteFileW(temporary.c_str());
  save.temporary.clear();
  return error;
}

void cancelSave(SaveFile& save) {
  if (save.fd >= 0) _close(std::exchange(save.fd, -1));
  if (!save.temporary.empty()) DeleteFileW(systemPath(save.temporary).c_str());
  save.temporary.clear();
}

SaveError writeFully(int fd, const char* data, size_t size) {
  while (size > 0) {
    const int n = _write(fd, data, unsigned(std::min(size, largestWrite)));
    if (n < 0) return failure(errno);
    if (n == 0) return failure(EIO);
    data += n;
    size -= size_t(n);
  }
  return {};
}
