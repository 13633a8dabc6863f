#include "cipher/cli/cli_output.h"

#include <unistd.h>

#include <cerrno>

#include "cipher/cli/cli_interrupts.h"

Output::~Output() {
  if (pending) cancelOutput(save);
}

SaveError Output::open(bool replace) {
  if (toStandardOutput()) return {};
  SaveError error = openOutput(save, path, replace);
  pending = error.number == 0;
  return error;
}

SaveError Output::write(const char* data, size_t size) {
  return toStandardOutput() ? writeFully(STDOUT_FILENO, data, size) : writeSave(save, data, size);
}

SaveError Output::commit() {
  if (!pending) return {};
  pending = false;
  return finishOutput(save);
}

ExitStatus outputFailed(const std::string& path, const SaveError& error) {
  const std::string name = path == "-" ? "standard output" : "'" + path + "'";
  if (error.number == EEXIST)
    return fail(ExitStatus::outputFailed, name + " already exists (use --force to replace it)");
  return fail(ExitStatus::outputFailed, "cannot write " + name + ": " + error.message);
}
