// An interrupted quorlin-cipher on Windows: the console's control events in place of signals.
#include <windows.h>

#include <csignal>
#include <mutex>

#include "cipher/cli/cli_interrupts.h"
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
