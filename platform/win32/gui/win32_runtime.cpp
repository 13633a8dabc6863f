#include "platform/win32/gui/win32_runtime.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include "base/entry.h"
#include "base/form.h"
#include "platform/textbridge.h"
#include "platform/win32/codepages/wide.h"

// Last: its macros would rename the runtime's constants above.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

namespace {

bool ending = false;

// A background result on its way to the GUI thread.
struct Completion {
  std::function<void(std::string)> done;
  std::string result;
};

// The input box: a dialog template built in memory, in dialog units, and what its procedure reads and
// writes.
struct InputBoxState {
  int mode = 0;
  std::wstring entry;
};

constexpr int inputEntryId = 100;

class DialogTemplate {
 public:
  void dialog(DWORD style, short width, short height, std::wstring_view title, short items) {
    add(style);
    add(DWORD(0));  // extended style
    words_.push_back(WORD(items));
    for (short value : {short(0), short(0), width, height}) words_.push_back(WORD(value));
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the standard dialog class
    add(title);
    words_.push_back(9);  // DS_SETFONT: the font's point size and name
    add(std::wstring_view(L"宋体"));
  }
  // atom: 0x80 button, 0x81 edit, 0x82 static.
  void item(DWORD style, short x, short y, short width, short height, WORD id, WORD atom, std::wstring_view text) {
    if (words_.size() % 2) words_.push_back(0);  // items start on a DWORD boundary
    add(style | WS_CHILD | WS_VISIBLE);
    add(DWORD(0));
    for (short value : {x, y, width, height}) words_.push_back(WORD(value));
    words_.push_back(id);
    words_.push_back(0xFFFF);
    words_.push_back(atom);
    add(text);
    words_.push_back(0);  // no creation data
  }
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void add(DWORD value) {
    words_.push_back(WORD(value & 0xFFFF));
    words_.push_back(WORD(value >> 16));
  }
  void add(std::wstring_view text) {
    words_.insert(words_.end(), text.begin(), text.end());
    words_.push_back(0);
  }
  std::vector<WORD> words_;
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
      HWND entry = GetDlgItem(box, inputEntryId);
      SetWindowTextW(entry, state->entry.c_str());
      if (state->mode == INPUT_INTEGER) SetWindowSubclass(entry, integerEntryProc, 0, 0);
      SetFocus(entry);
      // Typing goes after the initial text; posted, since activating the box moves the caret again.
      PostMessageW(entry, EM_SETSEL, state->entry.size(), state->entry.size());
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        HWND entry = GetDlgItem(box, inputEntryId);
        std::wstring text(size_t(GetWindowTextLengthW(entry)) + 1, L'\0');
        text.resize(size_t(GetWindowTextW(entry, text.data(), int(text.size()))));
        state->entry = std::move(text);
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

}  // namespace

unsigned timerIdentifier(std::string_view timer) {
  if (timer == versionClockName) return 1;
  if (timer == onlineCountClockName) return 2;
  return 0;
}

void finishBackgroundWork(intptr_t message) {
  const std::unique_ptr<Completion> completion(reinterpret_cast<Completion*>(message));
  if (!ending) completion->done(std::move(completion->result));
}

void setMenuItemName(MenuHandle menu, unsigned position, const char* name) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA;
  info.dwItemData = reinterpret_cast<ULONG_PTR>(name);
  SetMenuItemInfoW(menu, position, TRUE, &info);
}

bool programEnding() { return ending; }

Win32Runtime::Win32Runtime(WindowHandle window, WindowHandle editor) : window_(window), editor_(editor) {}

int Win32Runtime::messageBox(const std::string& text, int buttons, const std::string& caption) {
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
  DialogTemplate form;
  form.dialog(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 220, 76, gbkToWide(caption),
              4);
  form.item(SS_LEFT, 8, 8, 204, 24, 0xFFFF, 0x82, gbkToWide(prompt));
  form.item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 34, 204, 13, inputEntryId, 0x81, L"");
  form.item(BS_DEFPUSHBUTTON | WS_TABSTOP, 94, 56, 62, 14, IDOK, 0x80, L"确认输入(&O)");
  form.item(BS_PUSHBUTTON | WS_TABSTOP, 160, 56, 52, 14, IDCANCEL, 0x80, L"取消(&C)");
  InputBoxState state{mode, gbkToWide(initial)};
  if (DialogBoxIndirectParamW(GetModuleHandleW(nullptr), form.get(), window_, inputBoxProc,
                              reinterpret_cast<LPARAM>(&state)) != IDOK)
    return false;
  value = entryToInteger(wideToGbk(state.entry));
  return true;
}

bool Win32Runtime::showFileDialog(const std::string& dialog) {
  const bool save = dialog == saveDialogName;
  if (!save && dialog != openDialogName) return false;
  std::wstring& fileName = fileNames_[dialog];
  std::wstring buffer(32768, L'\0');
  std::copy_n(fileName.begin(), std::min(fileName.size(), buffer.size() - 1), buffer.begin());
  OPENFILENAMEW box{};
  box.lStructSize = sizeof box;
  box.hwndOwner = window_;
  box.lpstrFile = buffer.data();
  box.nMaxFile = DWORD(buffer.size());
  box.lpstrDefExt = L"txt";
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
  joinFinishedWorkers();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([window = window_, work = std::move(work), done = std::move(done), finished]() mutable {
    std::string result = resultOf(work);
    Completion* completion = nullptr;
    try {
      completion = new Completion{std::move(done), std::move(result)};
    } catch (const std::bad_alloc&) {
      // No memory even to hand the result over: the window goes on without it, as after a lost request.
    }
    if (completion && !PostMessageW(window, WM_BACKGROUND_DONE, 0, reinterpret_cast<LPARAM>(completion)))
      delete completion;
    *finished = true;
  });
  workers_.push_back({std::move(thread), std::move(finished)});
}

void Win32Runtime::joinFinishedWorkers() {
  std::erase_if(workers_, [](Worker& worker) {
    if (!*worker.finished) return false;
    worker.thread.join();
    return true;
  });
}

Win32Runtime::~Win32Runtime() {
  joinFinishedWorkers();
  for (Worker& worker : workers_) worker.thread.detach();
}
