#pragma once
// The passphrase of a sealed file: from --passphrase-file (its first line), from QUORLIN_PASSPHRASE, or
// typed on the terminal without echo. Any bytes but none at all.
#include <optional>
#include <string>

#include "cipher/cli/cli_options.h"

inline constexpr char passphraseVariable[] = "QUORLIN_PASSPHRASE";

// Where the passphrase comes from, as the command line and the environment say.
struct PassphraseSource {
  std::optional<std::string> file;  // --passphrase-file
  int given = 0;                    // how many sources were given
};

// The passphrase from the file or the environment; with neither, from the terminal, asked twice when
// twice (for a new file) and refused when the two differ. Stops with a message: 2 when none can be had,
// when it is empty or when more than one source was given; 3 when the file cannot be read.
Stop readPassphrase(const PassphraseSource& source, bool twice, std::string& passphrase);

// The value of an environment variable as the user typed it: on Windows UTF-8, as on Linux.
std::optional<std::string> environmentText(const char* name);

// Asks on the terminal (the process's controlling one, not its standard streams) with echo off and
// reads one line; false when there is no terminal.
bool promptOnTerminal(const char* prompt, std::string& line);
