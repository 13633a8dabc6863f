#include "cipher/cli/cli_output.h"

#include <unistd.h>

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
