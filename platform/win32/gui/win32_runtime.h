#pragma once
// The runtime on Win32: the real program's on Windows. It reaches the main window's editor as a child
// EDIT control, its timers and background results as the window's messages, and its menu items by the
// names they carry (menuItemName). Every text crosses to the W functions through code page 936 here,
// whatever the system's ANSI code page is.
//
// Included before <windows.h>: the runtime's button and result constants share names with its macros.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/background_work.h"
#include "platform/runtime.h"

struct HWND__;
struct HMENU__;
using WindowHandle = HWND__*;
using MenuHandle = HMENU__*;

class Win32Runtime : public Runtime {
 public:
  // window: the main window; editor: its EDIT control.
  Win32Runtime(WindowHandle window, WindowHandle editor);

  int messageBox(const std::string& text, int buttons, const std::string& caption) override;
  int64_t millisecondsSinceKey() override;
  bool inputBox(const std::string& prompt, const std::string& caption, const std::string& initial, int32_t& value,
                int mode) override;
  bool inputText(const std::string& prompt, const std::string& caption, std::string& text, int mode) override;
  bool showFileDialog(const std::string& dialog) override;
  std::string dialogFileName(const std::string& dialog) override;
  int clientWidth() override;
  int clientHeight() override;
  void setEditorSize(int width, int height) override;
  std::string editorText(TextEncoding encoding = TextEncoding::gbk) override;
  void setEditorText(std::string text, TextEncoding encoding = TextEncoding::gbk) override;
  bool editorEmpty() override;
  void setTimerPeriod(const std::string& timer, int milliseconds) override;
  void setMenuCaption(const std::string& item, const std::string& caption) override;
  void openUrl(const std::string& url) override;
  void endProgram(int code) override;
  void fatalError(const std::string& message) override;
  void runInBackground(std::function<std::string()> work, std::function<void(std::string)> done) override;
  void setBusy(bool busy) override;

 private:
  WindowHandle window_;
  WindowHandle editor_;
  std::map<std::string, std::wstring> fileNames_;  // by dialog name: the name confirmed last
  std::map<std::string, int> timerPeriods_;
  // Its results come back as the window's WM_BACKGROUND_DONE messages.
  BackgroundWork background_;
};

// The timer identifier of a form's timer (SetTimer's nIDEvent on the main window): 1 for the version
// clock, 2 for the online-count clock, 0 for any other name.
unsigned timerIdentifier(std::string_view timer);

// The message that carries a background result to the main window; the window hands its lParam to
// finishBackgroundWork, which runs the result's done (unless the program is ending) and frees it.
inline constexpr unsigned WM_BACKGROUND_DONE = 0x8000 + 1;  // WM_APP + 1
void finishBackgroundWork(intptr_t message);

// A menu item's name, in its item data: the caption it was created with, by which setMenuCaption finds
// it whatever it shows now. It must outlive the menu (a literal).
void setMenuItemName(MenuHandle menu, unsigned position, const char* name);

// True once endProgram has run: the window's events no longer reach the program's handlers, and the
// message loop ends with the code it was given.
bool programEnding();

// True while setBusy holds the main window: its WM_SETCURSOR shows the wait cursor.
bool windowBusy();
