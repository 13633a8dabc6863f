/*
 * Answers boxes through per-thread state. whenBoxOpens installs a CBT hook once per thread and
 * stores the answer. On the first activation after that, the hook records the window and starts a
 * 20 ms thread timer. The timer's procedure stops itself and runs the answer once, inside whatever
 * modal loop is running. whenBoxOpens must therefore be called before the call that opens the box.
 * pumpUntil runs the thread's messages while a test waits for a result that arrives later.
 */
#include "platform/win32/gui/tests/answer_boxes.h"

#include <utility>

namespace {

thread_local std::function<void(HWND)> nextAnswer;
thread_local HHOOK hook = nullptr;
thread_local HWND activated = nullptr;

// The answer runs on the box's first timer tick: by then the box has finished showing itself.
void CALLBACK answerOnTick(HWND, UINT, UINT_PTR timer, DWORD) {
  // Killing the timer on its first tick makes it fire only once.
  KillTimer(nullptr, timer);
  if (!nextAnswer) return;
  // The answer is moved out and cleared before it runs, so it may call whenBoxOpens for a
  // following box without losing that new answer.
  const auto answer = std::move(nextAnswer);
  nextAnswer = nullptr;
  answer(activated);
}

LRESULT CALLBACK activationHook(int code, WPARAM wParam, LPARAM lParam) {
  // Only the first activation after whenBoxOpens counts. Later activations, such as the main
  // window becoming active again, are ignored until activated is reset.
  if (code == HCBT_ACTIVATE && nextAnswer && !activated) {
    activated = reinterpret_cast<HWND>(wParam);
    // A timer without a window posts WM_TIMER to this thread's queue, where the box's modal loop
    // dispatches it to answerOnTick.
    SetTimer(nullptr, 0, 20, answerOnTick);
  }
  // Each event is passed on, so other hooks and the system still see it.
  return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

void whenBoxOpens(std::function<void(HWND)> answer) {
  // The hook is installed once per thread and stays for the thread's lifetime.
  if (!hook) hook = SetWindowsHookExW(WH_CBT, activationHook, nullptr, GetCurrentThreadId());
  nextAnswer = std::move(answer);
  activated = nullptr;
}

void pressButton(HWND box, int id) {
  // Posted, not sent, so the click is handled once the box's loop runs. lParam carries the
  // control's handle, as a real BN_CLICKED does.
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

std::wstring windowText(HWND window) {
  // One extra character for the terminator. The resize keeps only as many characters as
  // GetWindowTextW actually copied.
  std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
  return text;
}

std::wstring childText(HWND box, int id) { return windowText(GetDlgItem(box, id)); }

bool pumpUntil(const std::function<bool()>& done, int milliseconds) {
  const ULONGLONG end = GetTickCount64() + ULONGLONG(milliseconds);
  while (!done() && GetTickCount64() < end) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Sleeps up to 10 ms or until a message arrives, so the loop does not spin. The outer loop
    // checks the deadline.
    if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return done();
}
