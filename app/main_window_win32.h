#pragma once
// The main window on Win32 as its form describes it: a menu bar from the menu table over the editor,
// an EDIT control. The window's events reach the program's handlers from the moment
// createMainWindow returns (the runtime must be set by then), and no longer once the program is
// ending; its timers and background results arrive as its messages (platform/win32/gui/win32_runtime.h).
struct HWND__;

struct MainWindowHandles {
  HWND__* window = nullptr;  // nullptr when the window could not be created
  HWND__* editor = nullptr;
};

// Creates the main window, hidden, centred on the primary screen at the form's outer size scaled to the
// screen's DPI; the editor's font is scaled likewise, and both follow the window's DPI when it changes.
MainWindowHandles createMainWindow();

// Runs the message loop until the quit message and returns its code. Esc (without Ctrl, Shift or Alt)
// in the window is a close request like the close box; Tab and Shift+Tab never reach the editor, the
// only tab stop.
int runMessageLoop(HWND__* window);
