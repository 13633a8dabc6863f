#pragma once
// A main window with an EDIT control, as the program's, for the Win32 runtime's tests, and what its
// procedure has seen: the editor's text-changed events and the timers' ticks. Background results go
// to the runtime as in the program's window.
#include <cstdint>
#include <vector>

struct HWND__;

struct TestWindow {
  // Creates the window and shows it; window and editor are nullptr when that failed.
  TestWindow();
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND__* window = nullptr;
  HWND__* editor = nullptr;
  // Since the window was created.
  int textChanges = 0;
  std::vector<uintptr_t> ticks;  // the timers' identifiers
};
