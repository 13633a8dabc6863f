#pragma once
// Answering the modal boxes that a call under test opens, as the user would: a hook on the test's own
// thread sees each top-level window of the thread become active and hands the first one to the answer.
#include <functional>
#include <string>

#include <windows.h>

// Answers the next window that becomes active on this thread (a message box, the input box, a file
// dialog); the answer runs inside the box's own message loop once the box is up.
void whenBoxOpens(std::function<void(HWND)> answer);

// Presses the box's button id as a click does, once the box's loop runs again.
void pressButton(HWND box, int id);

// A window's text, and that of its child id.
std::wstring windowText(HWND window);
std::wstring childText(HWND box, int id);

// Runs the thread's messages until done() or for at most milliseconds; returns done().
bool pumpUntil(const std::function<bool()>& done, int milliseconds = 5000);
