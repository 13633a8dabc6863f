#pragma once
// The inputs of quorlin-cipher, named as given on the command line; "-" is standard input. Every routine
// returns -1 or false with errno telling why.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "cipher/cli/cli_options.h"

// "standard input" or the name quoted, for messages.
std::string inputName(const std::string& path);
// Says that the input cannot be opened (opening) or read, for the reason error (an errno value).
ExitStatus inputFailed(const std::string& path, int error, bool opening = false);

// The input of that name, "-" for standard input: a file descriptor, or -1.
int openInput(const std::string& path);
// The file of that name, "-" included, open for reading; -1 when it cannot be opened.
int openNamedInput(const std::string& path);
// Some bytes, 0 at the end of the input, -1 on an error.
ssize_t readInput(int fd, char* buffer, size_t size);
// Reads until size bytes are in buffer or the input ends, so that a pipe's short reads do not cut what
// is to be judged; returns the bytes read, or -1 on an error.
ssize_t readFully(int fd, char* buffer, size_t size);
void closeInput(int fd);
// Where the reading of a regular file stands, to come back to with seekInput after a first pass over
// it; -1 for an input that cannot be read twice (a pipe, a terminal).
int64_t inputPosition(int fd);
bool seekInput(int fd, int64_t position);

// An input open for the lifetime of the holder.
class Input {
 public:
  Input() = default;
  ~Input() {
    if (fd >= 0) closeInput(fd);
  }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  bool open(const std::string& path) { return (fd = openInput(path)) >= 0; }
  int fd = -1;
};

// The longest first line readFirstLine takes.
inline constexpr size_t firstLineLimit = 4096;
// The first line of a file, without its line break (LF or CR LF). It is read byte by byte and nothing
// after its line break is consumed, so standard input (/dev/stdin) can carry the password's line and
// then the data. A first line longer than firstLineLimit fails with EFBIG. "-" is a file of that name
// here.
bool readFirstLine(const std::string& path, std::string& line);
