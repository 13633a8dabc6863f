// The Win32 runtime keeps the runtimes' contract on a real window: its boxes answered by a thread hook
// as a user would, and links handed to a handler registered for their scheme, which writes them down.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/win32/codepages/wide.h"
#include "platform/win32/gui/win32_runtime.h"
#include "testing/runtime_contract.h"
// After the runtime's header: the macros of <windows.h> would rename its constants.
#include "platform/win32/gui/tests/answer_boxes.h"
#include "platform/win32/gui/tests/test_window.h"

#include <dlgs.h>

namespace {

// The scheme of the contract's links, registered with a command that writes the link it is given into
// a file.
constexpr wchar_t linkScheme[] = L"quorlin-test";

int buttonOf(int result) {
  switch (result) {
    case ID_OK: return IDOK;
    case ID_YES: return IDYES;
    case ID_NO: return IDNO;
    default: return IDCANCEL;
  }
}

class Win32Driver {
 public:
  Win32Driver() {
    const std::wstring command = L"cmd.exe /c echo %1>\"" + links_.wstring() + L"\"";
    RegSetKeyValueW(HKEY_CLASSES_ROOT, linkScheme, L"URL Protocol", REG_SZ, L"", sizeof(wchar_t));
    RegSetKeyValueW(HKEY_CLASSES_ROOT, (std::wstring(linkScheme) + L"\\shell\\open\\command").c_str(), nullptr, REG_SZ,
                    command.c_str(), DWORD((command.size() + 1) * sizeof(wchar_t)));
  }
  ~Win32Driver() {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, linkScheme);
    std::error_code ignored;
    std::filesystem::remove(links_, ignored);
  }
  Win32Driver(const Win32Driver&) = delete;
  Win32Driver& operator=(const Win32Driver&) = delete;

  Runtime& runtime() { return runtime_; }

  void answerMessage(int, int result) {
    whenBoxOpens([this, result](HWND box) {
      caption_ = wideToGbk(windowText(box));
      if (result == closeBox) PostMessageW(box, WM_CLOSE, 0, 0);
      else pressButton(box, buttonOf(result));
    });
  }

  void answerInput(std::optional<std::string> keys) {
    whenBoxOpens([this, keys](HWND box) {
      caption_ = wideToGbk(windowText(box));
      HWND entry = FindWindowExW(box, nullptr, L"Edit", nullptr);
      offered_ = wideToGbk(windowText(entry));
      for (const wchar_t key : gbkToWide(keys.value_or(""))) SendMessageW(entry, WM_CHAR, key, 0);
      pressButton(box, keys ? IDOK : IDCANCEL);
    });
  }

  void answerFile(std::optional<std::string> file) {
    whenBoxOpens([this, file](HWND box) {
      caption_ = wideToGbk(windowText(box));
      // Typed with the system's separators, as a user would: the dialog takes no "/" in a name.
      std::wstring typed = gbkToWide(file.value_or(""));
      std::replace(typed.begin(), typed.end(), L'/', L'\\');
      for (int field : {cmb13, edt1}) {  // the name's combo box or edit field, whichever the dialog has
        if (!GetDlgItem(box, field)) continue;
        offered_ = wideToGbk(childText(box, field));
        if (file) SetDlgItemTextW(box, field, typed.c_str());
      }
      pressButton(box, file ? IDOK : IDCANCEL);
    });
  }

  std::string lastCaption() { return caption_; }
  std::string lastOffered() { return offered_; }
  int textChanges() { return window_.textChanges; }
  int ticks(const std::string& timer) {
    return int(std::count(window_.ticks.begin(), window_.ticks.end(), timerIdentifier(timer)));
  }

  // The links the handler wrote down, one a line.
  std::vector<std::string> openedUrls() {
    std::ifstream in(links_);
    std::vector<std::string> links;
    for (std::string line; std::getline(in, line);) {
      std::erase_if(line, [](char c) { return c == '\r' || c == '"' || c == ' '; });
      if (!line.empty()) links.push_back(line);
    }
    return links;
  }

  bool waitFor(const std::function<bool()>& done, int milliseconds = 10000) { return pumpUntil(done, milliseconds); }

 private:
  TestWindow window_;
  Win32Runtime runtime_{window_.window, window_.editor};
  const std::filesystem::path links_ =
      std::filesystem::temp_directory_path() / ("quorlin-links-" + std::to_string(GetCurrentProcessId()) + ".txt");
  std::string caption_;
  std::string offered_;
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, RuntimeContract, Win32Driver);
