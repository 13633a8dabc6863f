// The files of quorlin-cipher on Windows: the W calls, names converted from GBK with code page 936, and
// the console's control events in place of signals.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <mutex>

#include "cipher/cli/cli_files.h"
#include "platform/win32/codepages/wide.h"
#include "platform/win32/files/system_path.h"

namespace {

// The output's temporary file for the control handler, which runs on a thread of its own; the mutex
// keeps it from running while a save is opened, committed or cancelled.
std::mutex interruptMutex;
std::wstring interruptedTemporary;

int signalOfEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: return SIGINT;
    case CTRL_BREAK_EVENT: return SIGBREAK;
    default: return SIGTERM;
  }
}

BOOL WINAPI onControlEvent(DWORD event) {
  const std::lock_guard lock(interruptMutex);
  if (!interruptedTemporary.empty()) DeleteFileW(interruptedTemporary.c_str());
  ExitProcess(UINT(128 + signalOfEvent(event)));
}

void rememberTemporary(const SaveFile& save) { interruptedTemporary = systemPath(save.temporary); }

}  // namespace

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

int openInput(const std::string& path) { return path == "-" ? _fileno(stdin) : openNamedInput(path); }

int openNamedInput(const std::string& path) {
  return _wopen(systemPath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT | _O_SEQUENTIAL);
}

ssize_t readInput(int fd, char* buffer, size_t size) {
  return _read(fd, buffer, unsigned(std::min(size, size_t(INT_MAX))));
}

void closeInput(int fd) {
  if (fd != _fileno(stdin)) _close(fd);
}

void handleInterrupts() { SetConsoleCtrlHandler(onControlEvent, TRUE); }

SaveError openOutput(SaveFile& save, const std::string& path, bool replace) {
  const std::lock_guard lock(interruptMutex);
  const SaveError error = openSave(save, path, replace);
  rememberTemporary(save);
  return error;
}

SaveError finishOutput(SaveFile& save) {
  const std::lock_guard lock(interruptMutex);
  const SaveError error = commitSave(save);
  rememberTemporary(save);
  return error;
}

void cancelOutput(SaveFile& save) {
  const std::lock_guard lock(interruptMutex);
  cancelSave(save);
  rememberTemporary(save);
}
