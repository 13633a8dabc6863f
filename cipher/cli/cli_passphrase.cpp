#include "cipher/cli/cli_passphrase.h"

#include <cerrno>
#include <cstring>

#include "cipher/cli/cli_input.h"

Stop readPassphrase(const PassphraseSource& source, bool twice, std::string& passphrase) {
  const std::optional<std::string> variable = environmentText(passphraseVariable);
  const int given = source.given + (variable ? 1 : 0);
  if (given > 1)
    return fail(ExitStatus::badArguments,
                "more than one passphrase: give only one of --passphrase-file and QUORLIN_PASSPHRASE");
  if (source.file) {
    if (!readFirstLine(*source.file, passphrase)) {
      const int error = errno;
      const std::string file = "passphrase file '" + *source.file + "'";
      if (error == EFBIG)
        return fail(ExitStatus::badArguments,
                    "the first line of " + file + " is longer than " + std::to_string(firstLineLimit) + " bytes");
      return fail(ExitStatus::inputFailed, "cannot read " + file + ": " + std::strerror(error));
    }
  } else if (variable) {
    passphrase = *variable;
  } else {
    if (!promptOnTerminal("Passphrase: ", passphrase))
      return fail(ExitStatus::badArguments,
                  "no passphrase: give --passphrase-file or QUORLIN_PASSPHRASE, or run on a terminal (see --help)");
    std::string again;
    if (twice && !passphrase.empty()) {
      if (!promptOnTerminal("The passphrase again: ", again))
        return fail(ExitStatus::badArguments, "no terminal to ask the passphrase again");
      if (again != passphrase) return fail(ExitStatus::badArguments, "the two passphrases differ: nothing written");
    }
  }
  if (passphrase.empty()) return fail(ExitStatus::badArguments, "the passphrase is empty: an empty one is refused");
  return {};
}
