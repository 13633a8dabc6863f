#include "platform/win32/gui/win32_runtime.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "base/entry.h"
#include "base/form.h"
#include "platform/textbridge.h"
#include "platform/win32/codepages/wide.h"
#include "platform/win32/gui/input_box_ids.h"

// Last: its macros would rename the runtime's constants above.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

namespace {

bool ending = false;
bool busy = false;

// When the last key was pressed in the program's thread, and until when a box the user did not ask
// for drops the keys (GetTickCount64 times).
ULONGLONG lastKey = GetTickCount64();
ULONGLONG deafUntil = 0;
HHOOK keyHook = nullptr;

// Sees every key the thread's windows get, the modal boxes' included.
LRESULT CALLBACK watchKeys(int code, WPARAM key, LPARAM flags) {
  if (code == HC_ACTION) {
    const ULONGLONG now = GetTickCount64();
    if (now < deafUntil) return 1;
    if (!(flags & (LPARAM(1) << 31))) lastKey = now;  // pressed, not released
  }
  return CallNextHookEx(nullptr, code, key, flags);
}

// What the input box's procedure shows, and the entry it hands back.
struct InputBoxState {
  std::wstring caption;
  std::wstring prompt;
  int mode = 0;
  std::wstring entry;
};

// Drops typed characters other than digits and "-"; control keys and pasted text pass.
LRESULT CALLBACK integerEntryProc(HWND entry, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_CHAR) {
    const bool control = wParam < 0x20 || wParam == 0x7F;
    if (!control && !(wParam >= L'0' && wParam <= L'9') && wParam != L'-') return 0;
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(entry, integerEntryProc, 0);
  }
  return DefSubclassProc(entry, message, wParam, lParam);
}

INT_PTR CALLBACK inputBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<InputBoxState*>(GetWindowLongPtrW(box, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(box, DWLP_USER, lParam);
      state = reinterpret_cast<InputBoxState*>(lParam);
      SetWindowTextW(box, state->caption.c_str());
      SetDlgItemTextW(box, IDC_INPUT_PROMPT, state->prompt.c_str());
      HWND entry = GetDlgItem(box, IDC_INPUT_ENTRY);
      SetWindowTextW(entry, state->entry.c_str());
      if (state->mode == INPUT_INTEGER) SetWindowSubclass(entry, integerEntryProc, 0, 0);
      SetFocus(entry);
      // Typing goes after the initial text; posted, since activating the box moves the caret again.
      PostMessageW(entry, EM_SETSEL, state->entry.size(), state->entry.size());
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        HWND entry = GetDlgItem(box, IDC_INPUT_ENTRY);
        state->entry.assign(size_t(GetWindowTextLengthW(entry)) + 1, L'\0');
        state->entry.resize(size_t(GetWindowTextW(entry, state->entry.data(), int(state->entry.size()))));
        SetWindowTextW(entry, L"");
        EndDialog(box, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(box, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// Runs the input box from the program's resources (input_boxes.rc) over the main window; true on OK,
// with the entry in state.entry.
bool runInputBox(WindowHandle window, int resource, InputBoxState& state) {
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource), window, inputBoxProc,
                         reinterpret_cast<LPARAM>(&state)) == IDOK;
}

}  // namespace

unsigned timerIdentifier(std::string_view timer) {
  if (timer == versionClockName) return 1;
  if (timer == onlineCountClockName) return 2;
  return 0;
}

void finishBackgroundWork(intptr_t message) {
  const std::unique_ptr<std::function<void()>> deliver(reinterpret_cast<std::function<void()>*>(message));
  if (!ending) (*deliver)();
}

void setMenuItemName(MenuHandle menu, unsigned position, const char* name) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA;
  info.dwItemData = reinterpret_cast<ULONG_PTR>(name);
  SetMenuItemInfoW(menu, position, TRUE, &info);
}

bool programEnding() { return ending; }

bool windowBusy() { return busy; }

Win32Runtime::Win32Runtime(WindowHandle window, WindowHandle editor)
    : window_(window), editor_(editor), background_([window](std::function<void()> deliver) {
        auto* posted = new std::function<void()>(std::move(deliver));
        if (!PostMessageW(window, WM_BACKGROUND_DONE, 0, reinterpret_cast<LPARAM>(posted))) delete posted;
      }) {
  if (!keyHook) keyHook = SetWindowsHookExW(WH_KEYBOARD, watchKeys, nullptr, GetCurrentThreadId());
}

int64_t Win32Runtime::millisecondsSinceKey() { return int64_t(GetTickCount64() - lastKey); }

int Win32Runtime::messageBox(const std::string& text, int buttons, const std::string& caption) {
  if (buttons & MB_UNASKED) deafUntil = GetTickCount64() + unaskedBoxDeafTime;
  buttons &= ~MB_UNASKED;
  const UINT type = buttons == MB_YESNOCANCEL ? MB_YESNOCANCEL : buttons == MB_OKCANCEL ? MB_OKCANCEL : MB_OK;
  // Task-modal without an owner: every window of the program waits for the answer.
  const int result =
      MessageBoxW(nullptr, gbkToWide(text).c_str(),
                  gbkToWide(caption.empty() ? std::string(defaultCaption) : caption).c_str(), type | MB_TASKMODAL);
  // A box with only OK gives OK however it was closed (Wine answers its close box with IDCANCEL).
  if (type == MB_OK) return ID_OK;
  switch (result) {
    case IDYES: return ID_YES;
    case IDNO: return ID_NO;
    case IDCANCEL: return ID_CANCEL;
    default: return ID_OK;
  }
}

bool Win32Runtime::inputBox(const std::string& prompt, const std::string& caption, const std::string& initial,
                            int32_t& value, int mode) {
  InputBoxState state{gbkToWide(caption), gbkToWide(prompt), mode, gbkToWide(initial)};
  if (!runInputBox(window_, IDD_INPUT_BOX, state)) return false;
  value = entryToInteger(wideToGbk(state.entry));
  return true;
}

bool Win32Runtime::inputText(const std::string& prompt, const std::string& caption, std::string& text, int mode) {
  InputBoxState state{gbkToWide(caption), gbkToWide(prompt), mode, {}};
  const bool ok = runInputBox(window_, mode == INPUT_MASKED ? IDD_MASKED_INPUT_BOX : IDD_INPUT_BOX, state);
  // Through the editor's bridge rather than code page 936 alone: a character that 936 lacks keeps its
  // GB18030 bytes instead of becoming "?", so a passphrase reaches its UTF-8 whole.
  if (ok) text = editorTextToGbk(std::u16string(state.entry.begin(), state.entry.end()));
  SecureZeroMemory(state.entry.data(), state.entry.size() * sizeof(wchar_t));
  return ok;
}

bool Win32Runtime::showFileDialog(const std::string& dialog) {
  const bool sealed = dialog == sealedSaveDialogName;
  const bool save = sealed || dialog == saveDialogName;
  if (!save && dialog != openDialogName) return false;
  std::wstring& fileName = fileNames_[dialog];
  std::wstring buffer(32768, L'\0');
  std::copy_n(fileName.begin(), std::min(fileName.size(), buffer.size() - 1), buffer.begin());
  OPENFILENAMEW box{};
  box.lStructSize = sizeof box;
  box.hwndOwner = window_;
  box.lpstrFile = buffer.data();
  box.nMaxFile = DWORD(buffer.size());
  box.lpstrDefExt = sealed ? L"age" : L"txt";
  box.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_OVERWRITEPROMPT;
  if (!(save ? GetSaveFileNameW(&box) : GetOpenFileNameW(&box))) return false;
  fileName = buffer.c_str();
  return true;
}

std::string Win32Runtime::dialogFileName(const std::string& dialog) {
  const auto found = fileNames_.find(dialog);
  return found == fileNames_.end() ? std::string() : wideToGbk(found->second);
}

int Win32Runtime::clientWidth() {
  RECT client{};
  GetClientRect(window_, &client);
  return client.right - client.left;
}

int Win32Runtime::clientHeight() {
  RECT client{};
  GetClientRect(window_, &client);
  return client.bottom - client.top;
}

void Win32Runtime::setEditorSize(int width, int height) {
  SetWindowPos(editor_, nullptr, 0, 0, std::clamp(width, 0, editorSizeLimit), std::clamp(height, 0, editorSizeLimit),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The control's text goes through the same lossless bridge as the Qt editor's, with the control's own
// line break, CR LF, for the bridge's paragraph break: every byte of a loaded file comes back, those
// that its encoding has no character for included.
std::string Win32Runtime::editorText(TextEncoding encoding) {
  std::wstring text(size_t(GetWindowTextLengthW(editor_)) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(editor_, text.data(), int(text.size()))));
  std::u16string units;
  units.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
      units += u'\u2029';
      ++i;
    } else {
      units += char16_t(text[i]);
    }
  }
  return editorTextToBytes(units, encoding);
}

void Win32Runtime::setEditorText(std::string text, TextEncoding encoding) {
  const std::u16string units = bytesToEditorText(std::string_view(text).substr(0, text.find('\0')), encoding);
  std::string().swap(text);
  std::wstring shown;
  shown.reserve(units.size() + units.size() / 16);
  for (const char16_t unit : units) {
    if (unit == u'\u2029') shown += L"\r\n";
    else shown += wchar_t(unit);
  }  // the bytes go before the control takes a copy of its own
  SetWindowTextW(editor_, shown.c_str());
  // A multi-line EDIT control tells no change made through WM_SETTEXT: the window hears of it here,
  // before this returns, as it hears of the user's edits.
  SendMessageW(GetParent(editor_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(editor_), EN_CHANGE),
               reinterpret_cast<LPARAM>(editor_));
}

bool Win32Runtime::editorEmpty() { return GetWindowTextLengthW(editor_) == 0; }

void Win32Runtime::setTimerPeriod(const std::string& timer, int milliseconds) {
  const unsigned id = timerIdentifier(timer);
  if (id == 0) return;
  milliseconds = std::max(milliseconds, 0);
  int& current = timerPeriods_[timer];
  if (milliseconds == current) return;
  KillTimer(window_, id);
  current = milliseconds;
  if (milliseconds > 0) SetTimer(window_, id, UINT(milliseconds), nullptr);
}

void Win32Runtime::setMenuCaption(const std::string& item, const std::string& caption) {
  HMENU bar = GetMenu(window_);
  for (int i = 0, menus = GetMenuItemCount(bar); i < menus; ++i) {
    HMENU menu = GetSubMenu(bar, i);
    for (int j = 0, items = GetMenuItemCount(menu); j < items; ++j) {
      MENUITEMINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_DATA;
      if (!GetMenuItemInfoW(menu, UINT(j), TRUE, &info) || !info.dwItemData) continue;
      if (item != reinterpret_cast<const char*>(info.dwItemData)) continue;
      const std::wstring text = gbkToWide(caption);
      info.fMask = MIIM_STRING;
      info.dwTypeData = const_cast<wchar_t*>(text.c_str());
      SetMenuItemInfoW(menu, UINT(j), TRUE, &info);
      return;
    }
  }
}

void Win32Runtime::setBusy(bool isBusy) {
  if (isBusy == busy) return;
  busy = isBusy;
  // A disabled window takes no input, its menus and close box included, and still paints; the window's
  // WM_SETCURSOR keeps the wait cursor up meanwhile.
  EnableWindow(window_, !busy);
  SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(busy ? IDC_WAIT : IDC_ARROW)));
  if (!busy && GetActiveWindow() == window_) SetFocus(editor_);
}

void Win32Runtime::openUrl(const std::string& url) {
  ShellExecuteW(nullptr, L"open", gbkToWide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void Win32Runtime::endProgram(int code) {
  ending = true;
  ShowWindow(window_, SW_HIDE);
  PostQuitMessage(code);
}

void Win32Runtime::fatalError(const std::string& message) {
  MessageBoxW(nullptr, gbkToWide(message).c_str(), L"运行时错误", MB_OK | MB_ICONERROR | MB_TASKMODAL);
  std::_Exit(-1);
}

void Win32Runtime::runInBackground(std::function<std::string()> work, std::function<void(std::string)> done) {
  background_.run(std::move(work), std::move(done));
}
