#pragma once
// The output of quorlin-cipher: standard output ("-"), written as it comes, or a file written as a save
// that appears only when committed. An output that is not committed is dropped when its holder ends.
#include <cstddef>
#include <string>
#include <utility>

#include "cipher/cli/cli_options.h"
#include "platform/save_file.h"

class Output {
 public:
  explicit Output(std::string path) : path(std::move(path)) {}
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Standard output needs no opening; a file is refused when it exists, unless replace.
  SaveError open(bool replace);
  SaveError write(const char* data, size_t size);
  // Puts a file's bytes in place; nothing for standard output.
  SaveError commit();

  const std::string path;
  bool toStandardOutput() const { return path == "-"; }

 private:
  SaveFile save;
  bool pending = false;  // a file opened and not yet committed
};

// Says why the output failed: already there, or the save's reason.
ExitStatus outputFailed(const std::string& path, const SaveError& error);
