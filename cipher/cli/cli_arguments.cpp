#include "cipher/cli/cli_arguments.h"

std::vector<std::string> toolArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }
