#pragma once
// What quorlin-cipher is asked to do by its command line (every command but recover).
#include <cstdint>
#include <optional>
#include <string>

#include "cipher/cli/cli_options.h"
#include "cipher/cli/cli_passphrase.h"

enum class Command { encrypt, decrypt, seal, upgrade };

struct Request {
  Command command = Command::encrypt;
  bool utf8 = false;
  bool force = false;
  bool check = false;
  bool armor = false;
  bool recover = false;  // upgrade: search the password
  int workFactor = 0;    // 0: the default
  std::string input;
  std::string output;
  int passwordSources = 0;
  std::string password;
  std::optional<std::string> passwordFile;
  PassphraseSource passphrase;
};

// Fills request from the arguments, or stops after help, the version or an error.
Stop parseArguments(int argc, char** argv, Request& request);
// The password's number from the one place it was given; stops when none was given, when the password
// file cannot be read or when the password is not a whole number.
Stop readPassword(Request& request, int32_t& seed);
