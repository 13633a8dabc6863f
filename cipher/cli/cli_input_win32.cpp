// The inputs of quorlin-cipher on Windows: names converted from GBK with code page 936 for the W call,
// long ones in their whole \\?\ form.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>

#include "cipher/cli/cli_input.h"
#include "platform/win32/files/system_path.h"

int openInput(const std::string& path) { return path == "-" ? _fileno(stdin) : openNamedInput(path); }

int openNamedInput(const std::string& path) {
  return _wopen(systemPath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT | _O_SEQUENTIAL);
}

ssize_t readInput(int fd, char* buffer, size_t size) {
  return _read(fd, buffer, unsigned(std::min(size, size_t(INT_MAX))));
}

void closeInput(int fd) {
  if (fd != _fileno(stdin)) _close(fd);
}

int64_t inputPosition(int fd) {
  struct _stat64 status;
  if (_fstat64(fd, &status) != 0 || !(status.st_mode & _S_IFREG)) return -1;
  return _lseeki64(fd, 0, SEEK_CUR);
}

bool seekInput(int fd, int64_t position) { return _lseeki64(fd, position, SEEK_SET) == position; }
