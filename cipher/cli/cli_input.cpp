#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cipher/cli/cli_input.h"

int openInput(const std::string& path) {
  const int fd = path == "-" ? STDIN_FILENO : openNamedInput(path);
  if (fd >= 0) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);  // a longer read-ahead; refused by pipes, harmlessly
  return fd;
}

int openNamedInput(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

ssize_t readInput(int fd, char* buffer, size_t size) {
  ssize_t n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

void closeInput(int fd) {
  if (fd != STDIN_FILENO) ::close(fd);
}

int64_t inputPosition(int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return ::lseek(fd, 0, SEEK_CUR);
}

bool seekInput(int fd, int64_t position) { return ::lseek(fd, off_t(position), SEEK_SET) == position; }
