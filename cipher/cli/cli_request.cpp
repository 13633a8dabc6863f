#include "cipher/cli/cli_request.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/ascii.h"
#include "base/entry.h"
#include "base/version.h"
#include "cipher/byte_cipher.h"
#include "cipher/cli/cli_input.h"
#include "cipher/sealed/sealed.h"

namespace {

constexpr char versionText[] = "quorlin-cipher " QUORLIN_VERSION "\n";
constexpr char passwordVariable[] = "QUORLIN_PASSWORD";

constexpr char usageText[] =
    "Usage: quorlin-cipher encrypt|decrypt [options] INPUT OUTPUT\n"
    "       quorlin-cipher seal [options] INPUT OUTPUT\n"
    "       quorlin-cipher upgrade [options] LEGACY OUTPUT\n"
    "       quorlin-cipher recover [options] FILE   (see quorlin-cipher recover --help)\n"
    "encrypt and decrypt work on legacy files under a numeric password, exactly as Quorlin's\n"
    "Encrypt and Decrypt commands do. seal writes a sealed file: an age file (age-encryption.org/v1)\n"
    "under a passphrase, which any age tool opens. decrypt reads both kinds; upgrade deciphers a\n"
    "legacy file and seals it in one pass. INPUT and OUTPUT are file names, or - for standard input\n"
    "and standard output.\n"
    "\n"
    "Options:\n"
    "  -p, --password NUMBER   the password: a whole number, such as 2024 or -7 (also -p2024)\n"
    "      --password-file FILE\n"
    "                          the password is the first line of FILE (at most 4096 bytes);\n"
    "                          nothing after that line is read, so FILE may be /dev/stdin\n"
    "      --recover           upgrade: find the password as recover does, and go on only with a\n"
    "                          plausible one, saying which\n"
    "      --passphrase-file FILE\n"
    "                          the passphrase is the first line of FILE, any bytes but none\n"
    "      --armor             seal, upgrade: write the file in age's ASCII armour\n"
    "      --work-factor N     seal, upgrade: scrypt's work factor, 1 to 22 (20 in a 32-bit\n"
    "                          build); 18 by default, about a second and 256 MiB\n"
    "      --force             replace OUTPUT if it exists\n"
    "      --check             decrypt: when the result does not look like text, write nothing\n"
    "                          and exit with 1 (without it, a warning only)\n"
    "      --utf8              encrypt, seal: INPUT is UTF-8 text, enciphered as GBK like the\n"
    "                          editor's; decrypt: a deciphered text that Quorlin reads as UTF-8\n"
    "                          is written as it is, a GBK one as UTF-8 (see below)\n"
    "  -h, --help              show this help and exit\n"
    "      --version           show the version and exit\n"
    "\n"
    "Instead of an option, the password may come from the environment variable QUORLIN_PASSWORD;\n"
    "give it exactly one way. A password is an optional sign and digits, with blanks around them\n"
    "allowed; as in the password box, numbers beyond 32 bits wrap around. A wrong password deciphers\n"
    "into other bytes; decrypt warns when they do not look like text.\n"
    "\n"
    "decrypt --utf8 takes the text as Quorlin does: UTF-8 when it starts with the byte-order mark\n"
    "(kept), or when all of it is well-formed UTF-8 with a character beyond ASCII; else GBK. A file\n"
    "INPUT is read twice for that (a sealed one is opened twice). Standard input from a pipe is\n"
    "held back until its first 1 MiB is in or it ends, and judged by that: when the rest turns out\n"
    "otherwise, it is written as chosen and a warning says so.\n"
    "\n"
    "The passphrase of a sealed file comes from --passphrase-file, from the environment variable\n"
    "QUORLIN_PASSPHRASE, or else is asked on the terminal without echo (twice for a new file). A\n"
    "sealed file is checked chunk by chunk: a wrong passphrase, a file sealed to a key, a damaged\n"
    "header or a damaged, altered or cut payload ends the tool with 5 and its own message. A file\n"
    "OUTPUT then does not appear; standard output has received the chunks checked before the\n"
    "failure, so a run that ends with 5 leaves it incomplete.\n"
    "\n"
    "OUTPUT is written to a temporary file beside it and renamed into place when complete; a\n"
    "symbolic link is written through to its target. A file with other hard links, another owner,\n"
    "or in a folder where no file can be created is rewritten in place once the output is complete.\n"
    "An OUTPUT that is not a regular file (a device, FIFO or socket) or has no write permission\n"
    "bit is refused, even with --force. On SIGINT, SIGTERM or SIGHUP the temporary file is removed\n"
    "and the tool exits with 128 plus the signal's number.\n"
    "\n"
    "Exit status: 0 done, 1 refused by --check or no password found by --recover, 2 bad arguments\n"
    "(a password that is not a whole number, no or an empty passphrase included), 3 input (or\n"
    "password or passphrase file) unreadable, 4 output unwritable or already there, 5 a sealed\n"
    "file that does not open or could not be sealed.\n";

enum : int {
  optionPassword = 'p',
  optionHelp = 'h',
  optionPasswordFile = 256,
  optionPassphraseFile,
  optionRecover,
  optionArmor,
  optionWorkFactor,
  optionForce,
  optionCheck,
  optionUtf8,
  optionVersion
};
const std::vector<OptionSpec> options = {
    {"password", optionPassword, true},
    {"password-file", optionPasswordFile, true},
    {"passphrase-file", optionPassphraseFile, true},
    {"recover", optionRecover, false},
    {"armor", optionArmor, false},
    {"work-factor", optionWorkFactor, true},
    {"force", optionForce, false},
    {"check", optionCheck, false},
    {"utf8", optionUtf8, false},
    {"help", optionHelp, false},
    {"version", optionVersion, false},
};

const struct {
  const char* name;
  Command command;
} commands[] = {
    {"encrypt", Command::encrypt},
    {"decrypt", Command::decrypt},
    {"seal", Command::seal},
    {"upgrade", Command::upgrade},
};

// An optional sign and at least one digit, blanks allowed around them: the entries that the password
// box's reading turns into the number they show. Any other entry would silently be the password 0 or a
// cut-off number.
bool isWholeNumber(const std::string& entry) {
  const LeadingNumber number = leadingNumber(entry);
  return number.end > number.digits &&
         std::all_of(entry.begin() + std::ptrdiff_t(number.end), entry.end(), [](char c) { return isBlank(c); });
}

// N of --work-factor: digits only, 1 to maxWorkFactor.
bool parseWorkFactor(const std::string& text, int& workFactor) {
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  workFactor = std::stoi(text);
  return workFactor >= 1 && workFactor <= maxWorkFactor;
}

// Whether the options given fit the command: a password for the legacy commands, the settings of a new
// sealed file for those that write one.
Stop checkFit(const Request& request) {
  const bool sealing = request.command == Command::seal || request.command == Command::upgrade;
  if (request.command == Command::seal && request.passwordSources > 0)
    return fail(ExitStatus::badArguments, "seal takes a passphrase, not a password (see --help)");
  if ((request.armor || request.workFactor) && !sealing)
    return fail(ExitStatus::badArguments, "--armor and --work-factor are for seal and upgrade (see --help)");
  if (request.recover && request.command != Command::upgrade)
    return fail(ExitStatus::badArguments, "--recover is for upgrade; to search a password, use recover");
  if (request.check && request.command != Command::decrypt)
    return fail(ExitStatus::badArguments, "--check is for decrypt (see --help)");
  if (request.passphrase.given > 0 && request.command == Command::encrypt)
    return fail(ExitStatus::badArguments, "encrypt takes a password, not a passphrase: seal writes sealed files");
  if (request.utf8 && request.command == Command::upgrade)
    return fail(ExitStatus::badArguments, "--utf8 is not for upgrade: it keeps the legacy file's bytes");
  // A wrong password goes unnoticed, so two of them must not be left to a precedence rule. decrypt needs
  // one only for a legacy file.
  const int sources = request.passwordSources + (request.recover ? 1 : 0);
  if (sources > 1)
    return fail(ExitStatus::badArguments,
                "more than one password: give only one of -p, --password-file, QUORLIN_PASSWORD and --recover");
  if (sources == 0 && (request.command == Command::encrypt || request.command == Command::upgrade))
    return fail(ExitStatus::badArguments, std::string("no password: give -p, --password-file or QUORLIN_PASSWORD") +
                                              (request.command == Command::upgrade ? " or --recover" : "") +
                                              " (see --help)");
  return {};
}

}  // namespace

Stop parseArguments(int argc, char** argv, Request& request) {
  Parsed parsed;
  if (const Stop stop = parseOptions(argc, argv, options, "--help", parsed)) return stop;
  const char* shown = nullptr;  // help or the version, asked for
  for (const auto& [id, value] : parsed.options) {
    switch (id) {
      case optionHelp: shown = usageText; break;
      case optionVersion: shown = shown ? shown : versionText; break;
      case optionPassword:
        request.password = value;
        ++request.passwordSources;
        break;
      case optionPasswordFile:
        request.passwordFile = value;
        ++request.passwordSources;
        break;
      case optionPassphraseFile:
        request.passphrase.file = value;
        ++request.passphrase.given;
        break;
      case optionRecover: request.recover = true; break;
      case optionArmor: request.armor = true; break;
      case optionWorkFactor:
        if (!parseWorkFactor(value, request.workFactor))
          return fail(ExitStatus::badArguments, "--work-factor needs a number from 1 to " +
                                                    std::to_string(maxWorkFactor) + ", not '" + value + "'");
        break;
      case optionForce: request.force = true; break;
      case optionUtf8: request.utf8 = true; break;
      case optionCheck: request.check = true; break;
    }
  }
  if (shown) {
    std::fputs(shown, stdout);
    return ExitStatus::done;
  }

  const std::vector<std::string>& operands = parsed.operands;
  constexpr char known[] = "encrypt, decrypt, seal or upgrade (see --help)";
  if (operands.empty()) return fail(ExitStatus::badArguments, std::string("no command: ") + known);
  const auto command =
      std::find_if(std::begin(commands), std::end(commands), [&](const auto& c) { return operands[0] == c.name; });
  if (command == std::end(commands))
    return fail(ExitStatus::badArguments, "unknown command '" + operands[0] + "': " + known);
  if (operands.size() != 3)
    return fail(ExitStatus::badArguments, "expected INPUT and OUTPUT after '" + operands[0] + "' (see --help)");
  request.command = command->command;
  request.input = operands[1];
  request.output = operands[2];
  if (std::getenv(passwordVariable)) ++request.passwordSources;
  return checkFit(request);
}

Stop readPassword(Request& request, int32_t& seed) {
  if (request.passwordSources == 0)
    return fail(ExitStatus::badArguments, "no password: give -p, --password-file or QUORLIN_PASSWORD (see --help)");
  if (const char* variable = std::getenv(passwordVariable)) {
    request.password = variable;
  } else if (request.passwordFile && !readFirstLine(*request.passwordFile, request.password)) {
    const int error = errno;
    const std::string file = "password file '" + *request.passwordFile + "'";
    if (error == EFBIG)
      return fail(ExitStatus::badArguments, "the first line of " + file + " is longer than " +
                                                std::to_string(firstLineLimit) + " bytes: passwords are whole numbers");
    return fail(ExitStatus::inputFailed, "cannot read " + file + ": " + std::strerror(error));
  }
  if (!isWholeNumber(request.password))
    return fail(ExitStatus::badArguments,
                "the password is not a whole number: passwords are whole numbers, such as 2024 or -7");
  seed = passwordToSeed(request.password);
  return {};
}
