#include <cerrno>
#include <cstring>

#include "cipher/cli/cli_input.h"

ssize_t readFully(int fd, char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = readInput(fd, buffer + done, size - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += size_t(n);
  }
  return static_cast<ssize_t>(done);
}

bool readFirstLine(const std::string& path, std::string& line) {
  const int fd = openNamedInput(path);
  if (fd < 0) return false;
  line.clear();
  char byte = 0;
  ssize_t n;
  while ((n = readInput(fd, &byte, 1)) == 1 && byte != '\n') {
    if (line.size() == firstLineLimit) {
      n = -1;
      errno = EFBIG;
      break;
    }
    line += byte;
  }
  const int error = errno;
  closeInput(fd);
  if (n < 0) {
    errno = error;
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::string inputName(const std::string& path) { return path == "-" ? "standard input" : "'" + path + "'"; }

ExitStatus inputFailed(const std::string& path, int error, bool opening) {
  return fail(ExitStatus::inputFailed,
              std::string(opening ? "cannot open " : "cannot read ") + inputName(path) + ": " + std::strerror(error));
}
