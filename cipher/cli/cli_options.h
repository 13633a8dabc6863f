#pragma once
// The command line of quorlin-cipher's commands: their options, read with getopt_long, the exit
// statuses, and the one way a command says why it stops.
#include <optional>
#include <string>
#include <vector>

enum class ExitStatus {
  done = 0,
  refused = 1,  // decrypt --check: the output does not look like text; recover: no password found
  badArguments = 2,
  inputFailed = 3,
  outputFailed = 4,
  sealFailed = 5,  // a sealed file does not open (its passphrase, its header, its payload) or cannot be made
};

// What a step comes to: nothing to go on with the next step, or the status to exit with.
using Stop = std::optional<ExitStatus>;

// Prints "quorlin-cipher: message" on standard error; returns status.
ExitStatus fail(ExitStatus status, const std::string& message);
// Prints "quorlin-cipher: warning: message" on standard error.
void warn(const std::string& message);

// One option of a command. id is its short letter where it has one ('p' is -p), else a number from
// 256 up.
struct OptionSpec {
  const char* name;  // the long name, without "--"
  int id;
  bool takesValue;
};

// The options and the other arguments of a command line, in their order.
struct ParsedOption {
  int id;
  std::string value;
};
struct Parsed {
  std::vector<ParsedOption> options;
  std::vector<std::string> operands;
};

// Reads argv[1] to argv[argc - 1] by options: long ones take a value after "=" or as the next
// argument, short ones right after the letter or as the next argument; "--" ends the options and "-"
// is an operand. An option that is unknown, lacks its value or takes none gets a one-line message
// naming it (help is the command's help option for it to point to) and exit status 2.
Stop parseOptions(int argc, char** argv, const std::vector<OptionSpec>& specs, const std::string& help, Parsed& parsed);
