#include "app/startup.h"

#include <cstdlib>
#include <string>

#include "app/main_window_win32.h"
#include "app/window_events.h"
#include "platform/disk.h"
#include "platform/runtime.h"
#include "platform/win32/codepages/wide.h"
#include "platform/win32/gui/win32_runtime.h"

// Last: its macros would rename the runtime's constants.
#include <windows.h>

namespace {

// The directory of the program's file, without a trailing backslash.
std::string programDirectory() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), DWORD(path.size())));
  path.resize(path.find_last_of(L"\\/") == std::wstring::npos ? 0 : path.find_last_of(L"\\/"));
  return wideToGbk(path);
}

}  // namespace

int startProgram(int, char**) {
  std::atexit(releaseVersionTexts);
  setRunDirectory(programDirectory());

  const MainWindowHandles form = createMainWindow();
  if (!form.window) {
    MessageBoxW(nullptr, L"无法创建主窗口。", L"运行时错误", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    std::_Exit(-1);
  }
  Win32Runtime backend(form.window, form.editor);
  setRuntime(&backend);
  onWindowCreated();
  onWindowResized();

  ShowWindow(form.window, SW_SHOWNORMAL);
  UpdateWindow(form.window);
  const int code = runMessageLoop(form.window);
  // After endProgram the window is still there; it goes without events.
  if (IsWindow(form.window)) DestroyWindow(form.window);
  return code;
}
