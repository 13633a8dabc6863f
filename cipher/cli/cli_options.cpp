#include "cipher/cli/cli_options.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr char programName[] = "quorlin-cipher";

// The option as the user wrote it: "-x", or a long one up to its "=".
std::string writtenOption(const char* argument, int letter) {
  if (letter > 0 && letter < 256 && (argument == nullptr || std::strncmp(argument, "--", 2) != 0))
    return std::string("-") + char(letter);
  if (argument == nullptr) return "?";
  const char* equals = std::strchr(argument, '=');
  return equals ? std::string(argument, size_t(equals - argument)) : std::string(argument);
}

}  // namespace

ExitStatus fail(ExitStatus status, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", programName, message.c_str());
  return status;
}

void warn(const std::string& message) { std::fprintf(stderr, "%s: warning: %s\n", programName, message.c_str()); }

Stop parseOptions(int argc, char** argv, const std::vector<OptionSpec>& specs, const std::string& help,
                  Parsed& parsed) {
  // ":" first: a missing value is told apart from an unknown option, and getopt prints nothing.
  std::string letters = ":";
  std::vector<option> longOptions;
  for (const OptionSpec& each : specs) {
    longOptions.push_back({each.name, each.takesValue ? required_argument : no_argument, nullptr, each.id});
    if (each.id < 256) letters += each.takesValue ? std::string{char(each.id), ':'} : std::string{char(each.id)};
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  opterr = 0;
  optind = 0;  // starts afresh
  for (;;) {
    const int before = optind == 0 ? 1 : optind;
    const int id = getopt_long(argc, argv, letters.c_str(), longOptions.data(), nullptr);
    if (id == -1) break;
    if (id == ':' || id == '?') {
      // The argument that failed: where a long option or a short one at a word's end moved optind on,
      // the one before optind; else still the one at before.
      const char* argument = optind > before ? argv[optind - 1] : argv[before];
      const std::string name = writtenOption(argument, optopt);
      // A value given to an option that takes none: some getopt_long report it as a missing one.
      const bool valueGiven = argument && std::strncmp(argument, "--", 2) == 0 && std::strchr(argument, '=') != nullptr;
      if (id == ':' && !valueGiven)
        return fail(ExitStatus::badArguments, "option '" + name + "' needs a value (see " + help + ")");
      bool known = false;
      for (const OptionSpec& each : specs) known = known || each.id == optopt;
      if (known && optopt != 0)
        return fail(ExitStatus::badArguments, "option '" + name + "' takes no value (see " + help + ")");
      return fail(ExitStatus::badArguments, "unknown option '" + name + "' (see " + help + ")");
    }
    parsed.options.push_back({id, optarg ? optarg : ""});
  }
  for (int i = optind; i < argc; ++i) parsed.operands.push_back(argv[i]);
  return {};
}
