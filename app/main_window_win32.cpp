#include "app/main_window_win32.h"

#include <string>

#include "app/document.h"
#include "app/file_commands.h"
#include "app/menu_table.h"
#include "app/window_events.h"
#include "base/form.h"
#include "platform/win32/codepages/wide.h"
#include "platform/win32/gui/dpi.h"
#include "platform/win32/gui/win32_runtime.h"
#include "web/online_counter.h"
#include "web/update_check.h"

// Last: its macros would rename the runtime's constants.
#include <windows.h>
#include <shellapi.h>

namespace {

const wchar_t windowClass[] = L"QuorlinMainWindow";

// Menu item i of the menu table has the command identifier firstMenuCommand + i.
constexpr UINT firstMenuCommand = 100;
constexpr int editorId = 1;

// The window whose events reach the handlers, set once createMainWindow has it.
HWND mainWindow = nullptr;
HWND mainEditor = nullptr;
HFONT editorFont = nullptr;

// The editor's font, "宋体" with a character height of 14 pixels at 96 DPI, normal weight, at dpi; it
// replaces the one the editor had.
void setEditorFont(unsigned dpi) {
  HFONT font =
      CreateFontW(-scaleToDpi(14, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, gbkToWide(editorFontName).c_str());
  SendMessageW(mainEditor, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (editorFont) DeleteObject(editorFont);
  editorFont = font;
}

HMENU createMenuBar() {
  HMENU bar = CreateMenu();
  HMENU menu = nullptr;
  const char* menuCaption = nullptr;
  UINT command = firstMenuCommand;
  for (const MenuItem& item : menuItems()) {
    if (!menu || std::string_view(menuCaption) != item.menu) {
      menu = CreatePopupMenu();
      AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menu), gbkToWide(item.menu).c_str());
      menuCaption = item.menu;
    }
    AppendMenuW(menu, MF_STRING, command++, gbkToWide(item.caption).c_str());
    setMenuItemName(menu, UINT(GetMenuItemCount(menu) - 1), item.caption);
  }
  return bar;
}

void onCommand(WPARAM wParam, LPARAM lParam) {
  if (lParam) {
    if (reinterpret_cast<HWND>(lParam) == mainEditor && HIWORD(wParam) == EN_CHANGE) onEditorTextChanged();
    return;
  }
  const size_t index = size_t(LOWORD(wParam)) - firstMenuCommand;
  if (HIWORD(wParam) == 0 && index < menuItems().size() && menuItems()[index].handler) menuItems()[index].handler();
}

void onTimer(WPARAM timer) {
  if (timer == timerIdentifier(versionClockName)) checkForUpdate();
  else if (timer == timerIdentifier(onlineCountClockName)) refreshOnlineCount();
}

// A file dropped from the shell opens like Open.
void onDropFiles(HDROP drop) {
  std::wstring path(size_t(DragQueryFileW(drop, 0, nullptr, 0)) + 1, L'\0');
  path.resize(DragQueryFileW(drop, 0, path.data(), UINT(path.size())));
  DragFinish(drop);
  if (!path.empty()) openDroppedFile(wideToGbk(path));
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool bound = window == mainWindow && !programEnding();
  switch (message) {
    case WM_COMMAND:
      if (bound) onCommand(wParam, lParam);
      return 0;
    case WM_TIMER:
      if (bound) onTimer(wParam);
      return 0;
    case WM_SIZE:
      if (bound) onWindowResized();
      return 0;
    case WM_DROPFILES:
      if (bound) onDropFiles(reinterpret_cast<HDROP>(wParam));
      else DragFinish(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_SETCURSOR:
      // The wait cursor over the whole window, editor and menu bar included, while it is busy.
      if (windowBusy()) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
        return TRUE;
      }
      break;
    case WM_DPICHANGED:
      // Moved to a monitor of another DPI, or the DPI changed: the font at the new DPI, and the
      // window where the system suggests, at its size there (the editor follows through WM_SIZE).
      if (window == mainWindow) {
        setEditorFont(HIWORD(wParam));
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case WM_SETFOCUS:
      if (window == mainWindow) SetFocus(mainEditor);
      return 0;
    case WM_CLOSE:
      // The close prompt may keep the window, and the text, after Cancel.
      if (!bound || confirmSaveOnClose()) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      if (!programEnding()) PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      if (window == mainWindow) {
        mainWindow = mainEditor = nullptr;
        DeleteObject(editorFont);
        editorFont = nullptr;
      }
      break;
    case WM_BACKGROUND_DONE: finishBackgroundWork(lParam); return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool registerWindowClass(HINSTANCE instance) {
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  if (GetClassInfoExW(instance, windowClass, &form)) return true;
  form.cbSize = sizeof form;
  form.lpfnWndProc = mainWindowProc;
  form.hInstance = instance;
  // The program's icon (resource 1) at the sizes of the caption and the task bar; the system's own in a
  // program without one.
  form.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  form.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
  if (!form.hIcon) form.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  form.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  form.lpszClassName = windowClass;
  return RegisterClassExW(&form) != 0;
}

}  // namespace

MainWindowHandles createMainWindow() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!registerWindowClass(instance)) return {};
  // The form's size at 96 DPI, scaled to the primary screen's.
  const unsigned dpi = windowDpi(nullptr);
  const int width = scaleToDpi(windowOuterWidth, dpi);
  const int height = scaleToDpi(windowOuterHeight, dpi);
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  // A resizable frame with the system menu and the close box, and no minimise or maximise box.
  HWND window = CreateWindowExW(WS_EX_ACCEPTFILES, windowClass, gbkToWide(windowCaption).c_str(),
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, x, y, width, height, nullptr,
                                createMenuBar(), instance, nullptr);
  if (!window) return {};
  // Vertical scroll bar only, so lines wrap at the right edge; a sunken border; the selection hides
  // itself without the focus.
  HWND editor = CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", L"",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0, 0,
      760, 432, window, reinterpret_cast<HMENU>(editorId), instance, nullptr);
  if (!editor) {
    DestroyWindow(window);
    return {};
  }
  SendMessageW(editor, EM_SETLIMITTEXT, 0, 0);  // the largest text the control takes
  mainWindow = window;
  mainEditor = editor;
  setEditorFont(windowDpi(window));
  return {window, editor};
}

int runMessageLoop(HWND window) {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_KEYDOWN && (message.hwnd == window || IsChild(window, message.hwnd))) {
      const bool control = GetKeyState(VK_CONTROL) < 0;
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      if (message.wParam == VK_ESCAPE && !control && !shift) {
        SendMessageW(window, WM_CLOSE, 0, 0);
        continue;
      }
      if (message.wParam == VK_TAB && !control) continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return int(message.wParam);
}
