// The Win32 runtime on a real window with a real EDIT control, its boxes answered by a thread hook: what
// it does besides the runtimes' contract (win32_runtime_contract_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/form.h"
#include "platform/textbridge.h"
#include "platform/win32/codepages/wide.h"
#include "platform/win32/gui/win32_runtime.h"
// After the runtime's header: the macros of <windows.h> would rename its constants.
#include "platform/win32/gui/tests/answer_boxes.h"
#include "platform/win32/gui/tests/test_window.h"

#include <dlgs.h>

namespace {

class Win32RuntimeTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(window && editor); }

  TestWindow form;
  HWND window = form.window;
  HWND editor = form.editor;
  std::unique_ptr<Win32Runtime> backend = std::make_unique<Win32Runtime>(window, editor);
};

// The GBK bytes of a UTF-16 text, as the program holds them.
std::string gbk(const std::wstring& text) { return wideToGbk(text); }

// The system's own box with the buttons asked for, task-modal: every window of the program waits.
TEST_F(Win32RuntimeTest, MessageBoxShowsItsButtonsAndHoldsTheWindows) {
  const struct {
    int buttons;
    std::vector<int> shown;
  } cases[] = {
      {MB_OK, {IDOK}},
      {MB_OKCANCEL, {IDOK, IDCANCEL}},
      {MB_YESNOCANCEL, {IDCANCEL, IDYES, IDNO}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.buttons);
    std::vector<int> shown;
    bool mainWindowEnabled = true;
    whenBoxOpens([&](HWND box) {
      for (int id : {IDOK, IDCANCEL, IDYES, IDNO})
        if (IsWindowVisible(GetDlgItem(box, id))) shown.push_back(id);
      mainWindowEnabled = IsWindowEnabled(window);
      PostMessageW(box, WM_CLOSE, 0, 0);
    });
    backend->messageBox(gbk(L"文本内容已改变 是否需要保存？"), c.buttons, hintCaption);
    EXPECT_EQ(shown, c.shown);
    EXPECT_FALSE(mainWindowEnabled);
  }
}

// What the integer mode lets into the entry: digits and "-" of the typed keys, and every control key
// (Backspace, Ctrl+V with nothing to paste), typed after the text offered. Closing the box is its
// Cancel.
TEST_F(Win32RuntimeTest, InputBoxEntryTakesDigitsMinusAndControlKeys) {
  const struct {
    const char* initial;
    std::wstring keys;
    std::wstring entry;
    int32_t value;
  } cases[] = {{"", L"a1-2b3 x", L"1-23", 1}, {"", L"\b\x16", L"", 0}, {"7", L"5", L"75", 75}};
  for (const auto& c : cases) {
    std::wstring entry;
    int32_t value = 99;
    whenBoxOpens([&entry, keys = c.keys](HWND box) {
      HWND field = FindWindowExW(box, nullptr, L"Edit", nullptr);
      for (wchar_t key : keys) SendMessageW(field, WM_CHAR, key, 0);
      entry = windowText(field);
      pressButton(box, IDOK);
    });
    EXPECT_TRUE(backend->inputBox(gbk(L"请输入写入密码！"), hintCaption, c.initial, value, INPUT_INTEGER));
    EXPECT_EQ(entry, c.entry);
    EXPECT_EQ(value, c.value);
  }
  int32_t value = 99;
  whenBoxOpens([](HWND box) { PostMessageW(box, WM_CLOSE, 0, 0); });
  EXPECT_FALSE(backend->inputBox("x", hintCaption, {}, value, INPUT_INTEGER));
  EXPECT_EQ(value, 99);
}

// The masked box (ES_PASSWORD) hands its entry back as GBK through the editor's bridge: a character that
// code page 936 lacks keeps its GB18030 bytes, so the text reaches its UTF-8 whole.
TEST_F(Win32RuntimeTest, MaskedInputBoxHandsTheEntryBackWhole) {
  const std::wstring typed = L"pass 口令€\U00020000";
  bool masked = false;
  std::wstring ok;
  whenBoxOpens([&](HWND box) {
    HWND field = FindWindowExW(box, nullptr, L"Edit", nullptr);
    masked = GetWindowLongW(field, GWL_STYLE) & ES_PASSWORD;
    ok = childText(box, IDOK);
    SetWindowTextW(field, typed.c_str());
    pressButton(box, IDOK);
  });
  std::string text = "before";
  EXPECT_TRUE(backend->inputText(gbk(L"请输入安全加密的口令！"), hintCaption, text, INPUT_MASKED));
  EXPECT_TRUE(masked);
  EXPECT_EQ(ok, L"确认输入(&O)");
  const std::u16string units(typed.begin(), typed.end());
  EXPECT_EQ(text, editorTextToGbk(units));
  EXPECT_EQ(gbkToLosslessUtf8(text), "pass \xE5\x8F\xA3\xE4\xBB\xA4\xE2\x82\xAC\xF0\xA0\x80\x80");

  whenBoxOpens([](HWND box) { pressButton(box, IDCANCEL); });
  EXPECT_FALSE(backend->inputText("x", hintCaption, text, INPUT_MASKED));
  EXPECT_EQ(text, editorTextToGbk(units)) << "a cancel leaves the text alone";
}

// Busy, the window takes no input; its editor still shows the text as it was.
TEST_F(Win32RuntimeTest, BusyWindowIsDisabledUntilItIsFreed) {
  backend->setBusy(true);
  EXPECT_FALSE(IsWindowEnabled(window));
  EXPECT_TRUE(windowBusy());
  backend->setBusy(false);
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_FALSE(windowBusy());
}

// File names beyond ASCII cross the dialogs through code page 936 both ways.
TEST_F(Win32RuntimeTest, FileDialogsTakeChineseNames) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"quorlin-dialog-测试";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path existing = folder / L"笔记.txt";
  std::ofstream(existing) << "x";
  const auto chooseFile = [](const std::wstring& name) {
    return [name](HWND box) {
      for (int field : {cmb13, edt1})  // the name's combo box or edit field
        if (GetDlgItem(box, field)) SetDlgItemTextW(box, field, name.c_str());
      pressButton(box, IDOK);
    };
  };

  whenBoxOpens(chooseFile(existing.wstring()));
  EXPECT_TRUE(backend->showFileDialog(openDialogName));
  EXPECT_EQ(backend->dialogFileName(openDialogName), gbk(existing.wstring()));
  whenBoxOpens(chooseFile((folder / L"新的").wstring()));
  EXPECT_TRUE(backend->showFileDialog(saveDialogName));
  EXPECT_EQ(backend->dialogFileName(saveDialogName), gbk((folder / L"新的.txt").wstring()));
  // The sealed files' save dialog gives such a name "age".
  whenBoxOpens(chooseFile((folder / L"新的").wstring()));
  EXPECT_TRUE(backend->showFileDialog(sealedSaveDialogName));
  EXPECT_EQ(backend->dialogFileName(sealedSaveDialogName), gbk((folder / L"新的.age").wstring()));

  EXPECT_FALSE(backend->showFileDialog("no such dialog"));
  std::filesystem::current_path(folder.parent_path());  // the dialogs may have made the folder current
  std::filesystem::remove_all(folder);
}

// The control shows the text's characters, and its own line break is CR LF alone, as the Qt editor's
// paragraph break is: bytes that code page 936 reads as no character, or as another than GB18030 does,
// and every other kind of line break come back unchanged.
TEST_F(Win32RuntimeTest, EditorShowsTheCharactersAndBreaksLinesAtCrLfOnly) {
  const std::string text = gbk(L"星期五，晴。\r\nFriday €");
  backend->setEditorText(text);
  EXPECT_EQ(form.textChanges, 1);
  EXPECT_EQ(windowText(editor), L"星期五，晴。\r\nFriday €");
  const std::string breaks = "a\rb\nc\r\n\r\rd\n\r\x81\x36\xA6\x35\x94\x39\xCA\x37\x80\xFF\xD6";
  backend->setEditorText(breaks);
  EXPECT_EQ(backend->editorText(), breaks);
  // Only the CR LF breaks the line: the control holds no other CR or LF. (Its line count would also
  // count wrapped lines, and how this narrow control wraps depends on the system's font.)
  const std::wstring shown = windowText(editor);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), L'\r'), 1) << "only the CR LF breaks the line";
  EXPECT_EQ(std::count(shown.begin(), shown.end(), L'\n'), 1) << "only the CR LF breaks the line";
  EXPECT_NE(shown.find(L"\r\n"), std::wstring::npos);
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

// A key as the keyboard gives it: pressed and released, through the system's input queue.
void pressKey(WORD key) {
  INPUT input[2]{};
  for (INPUT& event : input) {
    event.type = INPUT_KEYBOARD;
    event.ki.wVk = key;
  }
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof(INPUT));
}

// Timer procedures for a box: a later Enter, and a close should no key reach it.
void CALLBACK pressEnter(HWND, UINT, UINT_PTR, DWORD) { pressKey(VK_RETURN); }
void CALLBACK closeBox(HWND box, UINT, UINT_PTR, DWORD) { PostMessageW(box, WM_CLOSE, 0, 0); }

// Keys pressed in the program's windows count as typing; a box the user did not ask for drops the keys
// of its first moment and takes the later ones.
TEST_F(Win32RuntimeTest, KeysAreTimedAndUnaskedBoxesIgnoreTheFirst) {
  SetForegroundWindow(window);
  SetFocus(editor);
  pumpUntil([] { return false; }, 300);
  const int64_t quiet = backend->millisecondsSinceKey();
  EXPECT_GE(quiet, 300);
  pressKey('A');
  ASSERT_TRUE(pumpUntil([&] { return GetWindowTextLengthW(editor) == 1; }, 2000)) << "the key did not arrive";
  EXPECT_LT(backend->millisecondsSinceKey(), 300);

  ULONGLONG shownAt = 0;
  whenBoxOpens([&](HWND box) {
    shownAt = GetTickCount64();
    pressKey(VK_RETURN);  // at once: dropped
    SetTimer(box, 1, unaskedBoxDeafTime + 200, pressEnter);
    // Should no key reach it, the box still goes, and the check below fails.
    SetTimer(box, 2, 5000, closeBox);
  });
  EXPECT_EQ(backend->messageBox("x", MB_OK | MB_UNASKED, ""), ID_OK);
  EXPECT_GE(GetTickCount64() - shownAt, ULONGLONG(unaskedBoxDeafTime)) << "the first key answered the box";
  EXPECT_LT(GetTickCount64() - shownAt, 5000u) << "the later key did not answer the box";
}

TEST_F(Win32RuntimeTest, BackgroundWorkRunsOffTheWindowsThread) {
  const DWORD gui = GetCurrentThreadId();
  DWORD workThread = gui;
  bool done = false;
  backend->runInBackground(
      [&workThread] {
        workThread = GetCurrentThreadId();
        return std::string("body");
      },
      [&done](std::string) { done = true; });
  ASSERT_TRUE(pumpUntil([&done] { return done; }));
  EXPECT_NE(workThread, gui);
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
