// The Win32 runtime on a real window with a real EDIT control, its boxes answered by a thread hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/form.h"
#include "platform/win32/codepages/wide.h"
#include "platform/win32/gui/win32_runtime.h"
// After the runtime's header: the macros of <windows.h> would rename its constants.
#include "platform/win32/gui/tests/answer_boxes.h"

namespace {

constexpr int editorId = 1;

// What the window saw: text-changed events and timer ticks by identifier.
int textChanges = 0;
std::vector<WPARAM> ticks;

LRESULT CALLBACK testWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == editorId && HIWORD(wParam) == EN_CHANGE) ++textChanges;
      return 0;
    case WM_TIMER: ticks.push_back(wParam); return 0;
    case WM_BACKGROUND_DONE: finishBackgroundWork(lParam); return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class Win32RuntimeTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW form{};
    form.lpfnWndProc = testWindowProc;
    form.hInstance = GetModuleHandleW(nullptr);
    form.lpszClassName = L"QuorlinRuntimeTest";
    RegisterClassW(&form);
    window = CreateWindowExW(0, form.lpszClassName, L"test", WS_OVERLAPPEDWINDOW, 0, 0, 500, 300, nullptr, CreateMenu(),
                             form.hInstance, nullptr);
    editor = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 0, 100, 100, window,
                             reinterpret_cast<HMENU>(editorId), form.hInstance, nullptr);
    ASSERT_TRUE(window && editor);
    ShowWindow(window, SW_SHOW);
    backend = std::make_unique<Win32Runtime>(window, editor);
    textChanges = 0;
    ticks.clear();
  }
  void TearDown() override {
    backend.reset();
    DestroyWindow(window);
  }

  HWND window = nullptr;
  HWND editor = nullptr;
  std::unique_ptr<Win32Runtime> backend;
};

// The GBK bytes of a UTF-16 text, as the program holds them.
std::string gbk(const std::wstring& text) { return wideToGbk(text); }

TEST_F(Win32RuntimeTest, MessageBoxButtonsAndResults) {
  constexpr int closeBox = 0;
  const struct {
    int buttons;
    int press;  // a button's identifier, or closeBox
    int result;
    std::vector<int> shown;
  } cases[] = {
      {MB_OK, IDOK, ID_OK, {IDOK}},
      {MB_OK, closeBox, ID_OK, {IDOK}},
      {MB_OKCANCEL, IDOK, ID_OK, {IDOK, IDCANCEL}},
      {MB_OKCANCEL, IDCANCEL, ID_CANCEL, {IDOK, IDCANCEL}},
      {MB_OKCANCEL, closeBox, ID_CANCEL, {IDOK, IDCANCEL}},
      {MB_YESNOCANCEL, IDYES, ID_YES, {IDCANCEL, IDYES, IDNO}},
      {MB_YESNOCANCEL, IDNO, ID_NO, {IDCANCEL, IDYES, IDNO}},
      {MB_YESNOCANCEL, IDCANCEL, ID_CANCEL, {IDCANCEL, IDYES, IDNO}},
      {MB_YESNOCANCEL, closeBox, ID_CANCEL, {IDCANCEL, IDYES, IDNO}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.buttons << " " << c.press);
    std::wstring caption;
    std::vector<int> shown;
    bool mainWindowEnabled = true;
    whenBoxOpens([&](HWND box) {
      caption = windowText(box);
      for (int id : {IDOK, IDCANCEL, IDYES, IDNO})
        if (IsWindowVisible(GetDlgItem(box, id))) shown.push_back(id);
      mainWindowEnabled = IsWindowEnabled(window);
      if (c.press == closeBox) PostMessageW(box, WM_CLOSE, 0, 0);
      else pressButton(box, c.press);
    });
    EXPECT_EQ(backend->messageBox(gbk(L"文本内容已改变 是否需要保存？"), c.buttons, hintCaption), c.result);
    EXPECT_EQ(caption, L"提示");
    EXPECT_EQ(shown, c.shown);
    EXPECT_FALSE(mainWindowEnabled);  // task-modal: the program's windows wait
  }
  std::wstring caption;
  whenBoxOpens([&](HWND box) {
    caption = windowText(box);
    pressButton(box, IDOK);
  });
  backend->messageBox("x", MB_OK, "");
  EXPECT_EQ(caption, L"信息：");
}

// Types each character of keys into the input box's entry, then presses button.
std::function<void(HWND)> typeAndPress(const std::wstring& keys, int button, std::wstring* entry = nullptr,
                                       std::wstring* caption = nullptr) {
  return [=](HWND box) {
    HWND field = FindWindowExW(box, nullptr, L"Edit", nullptr);
    for (wchar_t key : keys) SendMessageW(field, WM_CHAR, key, 0);
    if (entry) *entry = windowText(field);
    if (caption) *caption = windowText(box);
    pressButton(box, button);
  };
}

TEST_F(Win32RuntimeTest, InputBoxFiltersTypedKeysAndReadsTheEntry) {
  const struct {
    std::string initial;
    std::wstring keys;
    int mode;
    std::wstring entry;
    int32_t value;
  } cases[] = {
      {"", L"a1-2b3 x", INPUT_INTEGER, L"1-23", 1},
      {"", L"-12x3", INPUT_INTEGER, L"-123", -123},
      {"", L"4294967297", INPUT_INTEGER, L"4294967297", 1},  // modulo 2^32
      {"", L"abc", INPUT_INTEGER, L"", 0},
      {"", L"\b\x16", INPUT_INTEGER, L"", 0},  // control keys pass: Backspace, Ctrl+V with nothing to paste
      {"", L" 12ab", 0, L" 12ab", 12},         // without the integer mode every key passes
      {"7", L"5", INPUT_INTEGER, L"75", 75},   // the initial text is kept and typed after
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.value);
    std::wstring entry, caption;
    int32_t value = 99;
    whenBoxOpens(typeAndPress(c.keys, IDOK, &entry, &caption));
    EXPECT_TRUE(backend->inputBox(gbk(L"请输入写入密码！"), hintCaption, c.initial, value, c.mode));
    EXPECT_EQ(entry, c.entry);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(caption, L"提示");
  }
  int32_t value = 99;
  whenBoxOpens(typeAndPress(L"5", IDCANCEL));
  EXPECT_FALSE(backend->inputBox("x", hintCaption, {}, value, INPUT_INTEGER));
  EXPECT_EQ(value, 99);
  whenBoxOpens([](HWND box) { PostMessageW(box, WM_CLOSE, 0, 0); });
  EXPECT_FALSE(backend->inputBox("x", hintCaption, {}, value, INPUT_INTEGER));
  EXPECT_EQ(value, 99);
}

// A file dialog's answer: a name typed into its file name field and confirmed, or Cancel.
std::function<void(HWND)> chooseFile(const std::wstring& name) {
  return [name](HWND box) {
    for (int field : {0x47C, 0x480})  // the name's combo box or edit field
      if (GetDlgItem(box, field)) SetDlgItemTextW(box, field, name.c_str());
    pressButton(box, name.empty() ? IDCANCEL : IDOK);
  };
}

TEST_F(Win32RuntimeTest, FileDialogsKeepTheirLastConfirmedNames) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"quorlin-dialog-测试";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path existing = folder / L"笔记.txt";
  std::ofstream(existing) << "x";

  whenBoxOpens(chooseFile(L""));
  EXPECT_FALSE(backend->showFileDialog(openDialogName));
  EXPECT_EQ(backend->dialogFileName(openDialogName), "");

  std::wstring offered;
  whenBoxOpens(chooseFile(existing.wstring()));
  EXPECT_TRUE(backend->showFileDialog(openDialogName));
  EXPECT_EQ(backend->dialogFileName(openDialogName), gbk(existing.wstring()));

  whenBoxOpens([&](HWND box) {
    for (int field : {0x47C, 0x480})
      if (GetDlgItem(box, field)) offered = childText(box, field);
    pressButton(box, IDCANCEL);
  });
  EXPECT_FALSE(backend->showFileDialog(openDialogName));
  EXPECT_EQ(backend->dialogFileName(openDialogName), gbk(existing.wstring()));
  EXPECT_NE(offered.find(L"笔记.txt"), std::wstring::npos);  // the name kept is offered again

  // The save dialog's name is its own; a typed name without an extension takes "txt".
  EXPECT_EQ(backend->dialogFileName(saveDialogName), "");
  whenBoxOpens(chooseFile((folder / L"新的").wstring()));
  EXPECT_TRUE(backend->showFileDialog(saveDialogName));
  EXPECT_EQ(backend->dialogFileName(saveDialogName), gbk((folder / L"新的.txt").wstring()));
  whenBoxOpens(chooseFile(L""));
  EXPECT_FALSE(backend->showFileDialog(saveDialogName));
  EXPECT_EQ(backend->dialogFileName(saveDialogName), gbk((folder / L"新的.txt").wstring()));
  EXPECT_EQ(backend->dialogFileName(openDialogName), gbk(existing.wstring()));

  EXPECT_FALSE(backend->showFileDialog("no such dialog"));
  std::filesystem::current_path(folder.parent_path());  // the dialogs may have made the folder current
  std::filesystem::remove_all(folder);
}

TEST_F(Win32RuntimeTest, EditorTextThroughCodePage936WithItsChangeEventBeforeReturning) {
  const std::string text = gbk(L"星期五，晴。\r\nFriday €");
  backend->setEditorText(text);
  EXPECT_EQ(textChanges, 1);
  EXPECT_EQ(backend->editorText(), text);
  EXPECT_EQ(windowText(editor), L"星期五，晴。\r\nFriday €");
  backend->setEditorText(std::string("ab\0cd", 5));  // a text ends at its first zero byte
  EXPECT_EQ(backend->editorText(), "ab");
  backend->setEditorText({});
  EXPECT_EQ(backend->editorText(), "");
}

// Bytes that code page 936 reads as no character, or as another than GB18030 does, and every kind of
// line break come back from the control unchanged, as from the Qt editor.
TEST_F(Win32RuntimeTest, EditorGivesBackAnyBytes) {
  std::mt19937 random(4242);
  for (int round = 0; round < 300; ++round) {
    std::string bytes(random() % 60, '\0');
    for (char& b : bytes) b = char(1 + random() % 255);
    backend->setEditorText(bytes);
    ASSERT_EQ(backend->editorText(), bytes) << "round " << round;
  }
  const std::string breaks = "a\rb\nc\r\n\r\rd\n\r\x81\x36\xA6\x35\x94\x39\xCA\x37\x80\xFF\xD6";
  backend->setEditorText(breaks);
  EXPECT_EQ(backend->editorText(), breaks);
  EXPECT_EQ(SendMessageW(editor, EM_GETLINECOUNT, 0, 0), 2) << "only the CR LF breaks the line";
}

// A UTF-8 text shows as its characters, without its byte-order mark, and gives back its bytes.
TEST_F(Win32RuntimeTest, Utf8TextShowsItsCharactersAndComesBack) {
  const std::string note = "\xE6\x98\x9F\xE6\x9C\x9F\xE4\xBA\x94\r\nFriday \xE2\x82\xAC\xF0\x9F\x98\x80";
  for (const auto& [encoding, start] : {std::pair{TextEncoding::utf8, std::string()},
                                        std::pair{TextEncoding::utf8WithBom, std::string("\xEF\xBB\xBF")}}) {
    backend->setEditorText(start + note, encoding);
    EXPECT_EQ(windowText(editor), L"星期五\r\nFriday €😀");
    EXPECT_EQ(backend->editorText(encoding), start + note);
  }
  // The escapes of bytes that begin no character live through the control (each text costs a while
  // under Wine: a few dozen).
  std::mt19937 random(8);
  for (int round = 0; round < 60; ++round) {
    std::string bytes(random() % 60, '\0');
    for (char& b : bytes) b = "\r\na\xE4\xB8\xAD\x80\xF0\x9F\xFF"[random() % 10];
    backend->setEditorText(bytes, TextEncoding::utf8);
    ASSERT_EQ(backend->editorText(TextEncoding::utf8), bytes) << "round " << round;
  }
  EXPECT_FALSE(backend->editorEmpty());
  backend->setEditorText("\xEF\xBB\xBF", TextEncoding::utf8WithBom);
  EXPECT_TRUE(backend->editorEmpty());
}

TEST_F(Win32RuntimeTest, EditorSizeIsClampedAndClientAreaMeasured) {
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(backend->clientWidth(), client.right);
  EXPECT_EQ(backend->clientHeight(), client.bottom);
  const struct {
    int width, height, expectedWidth, expectedHeight;
  } cases[] = {{300, 200, 300, 200}, {-5, 7, 0, 7}, {40000, 32627, editorSizeLimit, editorSizeLimit}};
  for (const auto& c : cases) {
    backend->setEditorSize(c.width, c.height);
    RECT box{};
    GetWindowRect(editor, &box);
    EXPECT_EQ(box.right - box.left, c.expectedWidth);
    EXPECT_EQ(box.bottom - box.top, c.expectedHeight);
  }
}

TEST_F(Win32RuntimeTest, TimersTickStopAndIgnoreUnknownNames) {
  backend->setTimerPeriod(onlineCountClockName, 30);
  backend->setTimerPeriod(versionClockName, 20);
  ASSERT_TRUE(pumpUntil(
      [] { return std::count(ticks.begin(), ticks.end(), 1) >= 2 && std::count(ticks.begin(), ticks.end(), 2) >= 2; }));
  backend->setTimerPeriod(versionClockName, 0);
  backend->setTimerPeriod(onlineCountClockName, -3);
  pumpUntil([] { return false; }, 100);  // a tick already queued may still arrive
  ticks.clear();
  pumpUntil([] { return false; }, 200);
  EXPECT_TRUE(ticks.empty());
  backend->setTimerPeriod("no such timer", 10);
  pumpUntil([] { return false; }, 100);
  EXPECT_TRUE(ticks.empty());
}

TEST_F(Win32RuntimeTest, BackgroundWorkHandsItsResultToTheWindowsThread) {
  const DWORD gui = GetCurrentThreadId();
  std::vector<std::string> results;
  std::vector<DWORD> workThreads, doneThreads;
  backend->runInBackground(
      [&] {
        workThreads.push_back(GetCurrentThreadId());
        return std::string("body");
      },
      [&](std::string result) {
        doneThreads.push_back(GetCurrentThreadId());
        results.push_back(result);
      });
  backend->runInBackground([]() -> std::string { throw std::runtime_error("lost"); },
                           [&](std::string result) { results.push_back("threw:" + result); });
  ASSERT_TRUE(pumpUntil([&] { return results.size() == 2; }));
  EXPECT_EQ(results[0] == "body" ? results[1] : results[0], "threw:");
  ASSERT_EQ(workThreads.size(), 1u);
  EXPECT_NE(workThreads[0], gui);
  EXPECT_EQ(doneThreads, std::vector<DWORD>{gui});
}

TEST_F(Win32RuntimeTest, MenuCaptionsFoundByTheItemsNames) {
  HMENU bar = GetMenu(window);
  HMENU help = CreatePopupMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"帮助");
  AppendMenuW(help, MF_STRING, 101, L"简介");
  AppendMenuW(help, MF_STRING, 102, L"在线人数");
  setMenuItemName(help, 0, "about");
  setMenuItemName(help, 1, onlineCountItemName);
  backend->setMenuCaption(onlineCountItemName, gbk(L"在线人数：12"));
  backend->setMenuCaption(onlineCountItemName, gbk(L"在线人数：13"));  // found by its name, not its caption
  backend->setMenuCaption("no such item", "x");
  wchar_t caption[64] = {};
  GetMenuStringW(help, 1, caption, 64, MF_BYPOSITION);
  EXPECT_STREQ(caption, L"在线人数：13");
  GetMenuStringW(help, 0, caption, 64, MF_BYPOSITION);
  EXPECT_STREQ(caption, L"简介");
}

}  // namespace
