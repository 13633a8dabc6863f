#pragma once
// The command line of quorlin-cipher.
#include <string>
#include <vector>

// The command line's arguments as the tool reads them: on Windows the W command line in GBK (code page
// 936, whatever the system's ANSI code page is), with standard input and output put in binary mode.
std::vector<std::string> toolArguments(int argc, char** argv);
