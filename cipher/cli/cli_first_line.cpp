#include <cerrno>

#include "cipher/cli/cli_files.h"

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
