/*
 * Creates a visible main window with a menu bar and an EDIT child for the runtime's tests. The
 * TestWindow's address is stored in the window's user data, so the window procedure can count the
 * editor's EN_CHANGE notifications and record each timer's identifier. WM_BACKGROUND_DONE is
 * passed on to finishBackgroundWork with its lParam.
 */
#include "platform/win32/gui/tests/test_window.h"

#include "platform/win32/gui/win32_runtime.h"
// After the runtime's header: the macros of <windows.h> would rename its constants.
#include <windows.h>

namespace {

constexpr int editorId = 1;

LRESULT CALLBACK testWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // This is null until the constructor sets it, and messages sent during CreateWindowExW arrive
  // before that, hence the checks.
  auto* seen = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_COMMAND:
      if (seen && LOWORD(wParam) == editorId && HIWORD(wParam) == EN_CHANGE) ++seen->textChanges;
      return 0;
    case WM_TIMER:
      if (seen) seen->ticks.push_back(wParam);
      return 0;
    case WM_BACKGROUND_DONE: finishBackgroundWork(lParam); return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

TestWindow::TestWindow() {
  WNDCLASSW form{};
  form.lpfnWndProc = testWindowProc;
  form.hInstance = GetModuleHandleW(nullptr);
  form.lpszClassName = L"QuorlinRuntimeTest";
  // The result is unchecked. For a second TestWindow the class already exists, and CreateWindowExW
  // uses that existing class.
  RegisterClassW(&form);
  // CreateMenu gives the window an empty menu bar, which tests reach through GetMenu.
  window = CreateWindowExW(0, form.lpszClassName, L"test", WS_OVERLAPPEDWINDOW, 0, 0, 500, 300, nullptr, CreateMenu(),
                           form.hInstance, nullptr);
  // On failure, editor stays nullptr as well.
  if (!window) return;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  editor = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 0, 100, 100, window,
                           reinterpret_cast<HMENU>(editorId), form.hInstance, nullptr);
  ShowWindow(window, SW_SHOW);
}

TestWindow::~TestWindow() {
  // DestroyWindow also destroys the child editor and the window's menu.
  if (window) DestroyWindow(window);
}
