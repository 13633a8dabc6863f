// The command line of quorlin-cipher on Windows: the W command line, converted with code page 936.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "cipher/cli/cli_arguments.h"
#include "platform/win32/codepages/wide.h"

std::vector<std::string> toolArguments(int, char**) {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(wideToGbk(wide[i]));
  LocalFree(wide);
  return arguments;
}
