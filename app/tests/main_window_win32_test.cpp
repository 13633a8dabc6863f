// The real window on Win32 (under Wine here), with the runtime over it and its boxes answered by a
// thread hook.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/cipher_commands.h"
#include "app/document.h"
#include "app/main_window_win32.h"
#include "app/menu_table.h"
#include "app/window_events.h"
#include "base/form.h"
#include "cipher/sealed/sealed.h"
#include "platform/disk.h"
#include "platform/win32/codepages/wide.h"
#include "platform/win32/gui/dpi.h"
#include "platform/win32/gui/win32_runtime.h"
// After the runtime's header: the macros of <windows.h> would rename its constants.
#include "platform/win32/gui/tests/answer_boxes.h"

namespace {

// The DPI the test runs at: the Wine prefix's LogPixels, which the test's runner says.
unsigned expectedDpi() {
  const char* dpi = std::getenv("QUORLIN_EXPECTED_DPI");
  return dpi ? unsigned(std::atoi(dpi)) : standardDpi;
}

int fontHeight(HWND control) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font.lfHeight;
}

class MainWindowWin32Test : public testing::Test {
 protected:
  void SetUp() override {
    form = createMainWindow();
    ASSERT_TRUE(form.window && form.editor);
    backend = std::make_unique<Win32Runtime>(form.window, form.editor);
    previous = setRuntime(backend.get());
    contentModified = 0;
    onWindowResized();
    ShowWindow(form.window, SW_SHOWNORMAL);
  }
  void TearDown() override {
    if (IsWindow(form.window)) DestroyWindow(form.window);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }  // the quit message of a window closed above
    setRuntime(previous);
    backend.reset();
  }

  RECT editorRect() const {
    RECT box{};
    GetWindowRect(form.editor, &box);
    MapWindowPoints(nullptr, form.window, reinterpret_cast<POINT*>(&box), 2);
    return box;
  }
  RECT clientRect() const {
    RECT client{};
    GetClientRect(form.window, &client);
    return client;
  }
  void pressKey(WPARAM key) { PostMessageW(form.editor, WM_KEYDOWN, key, 1); }

  MainWindowHandles form;
  std::unique_ptr<Win32Runtime> backend;
  Runtime* previous = nullptr;
};

// The form's sizes at the screen's DPI: 766x485 and a font of 14 pixels at 96 DPI, 1149x728 and 21
// pixels at 144.
TEST_F(MainWindowWin32Test, FormAtStart) {
  EXPECT_EQ(windowText(form.window), L"QuorlinV1.2");
  const unsigned dpi = expectedDpi();
  ASSERT_EQ(windowDpi(form.window), dpi);
  const int width = MulDiv(766, int(dpi), 96), height = MulDiv(485, int(dpi), 96);
  RECT outer{};
  GetWindowRect(form.window, &outer);
  EXPECT_EQ(outer.right - outer.left, width);
  EXPECT_EQ(outer.bottom - outer.top, height);
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  const LONG_PTR style = GetWindowLongPtrW(form.window, GWL_STYLE);
  EXPECT_TRUE((style & WS_THICKFRAME) && (style & WS_SYSMENU) && (style & WS_CAPTION));
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));

  const LONG_PTR editorStyle = GetWindowLongPtrW(form.editor, GWL_STYLE);
  EXPECT_TRUE((editorStyle & ES_MULTILINE) && (editorStyle & WS_VSCROLL) && (editorStyle & ES_WANTRETURN));
  EXPECT_FALSE(editorStyle & (WS_HSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL | ES_READONLY));  // lines wrap
  EXPECT_TRUE(GetWindowLongPtrW(form.editor, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form.editor, WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_STREQ(font.lfFaceName, L"宋体");
  EXPECT_EQ(font.lfHeight, -MulDiv(14, int(dpi), 96));
  EXPECT_EQ(font.lfWeight, FW_NORMAL);
  EXPECT_EQ(backend->editorText(), "");
  EXPECT_EQ(contentModified, 0);
}

TEST_F(MainWindowWin32Test, MenuBarFromTheMenuTable) {
  HMENU bar = GetMenu(form.window);
  std::vector<std::wstring> shown, table;
  wchar_t caption[64];
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    GetMenuStringW(bar, UINT(i), caption, 64, MF_BYPOSITION);
    HMENU menu = GetSubMenu(bar, i);
    for (int j = 0; j < GetMenuItemCount(menu); ++j) {
      const std::wstring menuCaption = caption;
      wchar_t item[64];
      GetMenuStringW(menu, UINT(j), item, 64, MF_BYPOSITION);
      shown.push_back(menuCaption + L"/" + item);
    }
  }
  for (const MenuItem& item : menuItems()) table.push_back(gbkToWide(item.menu) + L"/" + gbkToWide(item.caption));
  EXPECT_EQ(shown, table);
  EXPECT_EQ(shown.front(), L"文件/新建");
  EXPECT_EQ(shown.back(), L"高级/安全加密");

  // The online count's item takes its caption from the runtime, and choosing it does nothing.
  backend->setMenuCaption(onlineCountItemName, wideToGbk(L"在线人数：3"));
  GetMenuStringW(GetSubMenu(bar, 1), 2, caption, 64, MF_BYPOSITION);
  EXPECT_STREQ(caption, L"在线人数：3");
  bool boxShown = false;
  whenBoxOpens([&](HWND box) {
    boxShown = true;
    pressButton(box, IDOK);
  });
  SendMessageW(form.window, WM_COMMAND, GetMenuItemID(GetSubMenu(bar, 1), 2), 0);
  pumpUntil([] { return false; }, 200);
  EXPECT_FALSE(boxShown);
  // About, chosen from the menu, shows its box.
  std::wstring aboutCaption;
  whenBoxOpens([&](HWND box) {
    aboutCaption = windowText(box);
    pressButton(box, IDOK);
  });
  SendMessageW(form.window, WM_COMMAND, GetMenuItemID(GetSubMenu(bar, 1), 0), 0);
  EXPECT_EQ(aboutCaption, L"提示");
}

TEST_F(MainWindowWin32Test, EditorFillsTheClientArea) {
  const auto fills = [this] {
    const RECT editor = editorRect(), client = clientRect();
    return editor.left == 0 && editor.top == 0 && editor.right == client.right && editor.bottom == client.bottom;
  };
  EXPECT_TRUE(fills());
  for (const SIZE outer : {SIZE{600, 400}, SIZE{900, 300}, SIZE{766, 485}}) {
    SetWindowPos(form.window, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(fills()) << outer.cx << "x" << outer.cy;
  }
  EXPECT_GT(clientRect().right, 700);
}

// Moved to a monitor of another DPI, the window takes the place and size the system suggests, the
// editor's font that DPI's size, and the editor the new client area.
TEST_F(MainWindowWin32Test, FollowsItsDpiWhenItChanges) {
  for (const unsigned dpi : {144u, 192u, 96u}) {
    // A size that the 1280x800 screen takes at every DPI here.
    RECT suggested{10, 20, 10 + MulDiv(500, int(dpi), 96), 20 + MulDiv(300, int(dpi), 96)};
    SendMessageW(form.window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    RECT outer{};
    GetWindowRect(form.window, &outer);
    EXPECT_TRUE(EqualRect(&outer, &suggested)) << dpi;
    EXPECT_EQ(fontHeight(form.editor), -MulDiv(14, int(dpi), 96)) << dpi;
    const RECT editor = editorRect(), client = clientRect();
    EXPECT_TRUE(editor.right == client.right && editor.bottom == client.bottom) << dpi;
  }
}

TEST_F(MainWindowWin32Test, TypingMarksTheTextChangedAndTabNeverReachesTheEditor) {
  SendMessageW(form.editor, WM_CHAR, L'a', 1);
  EXPECT_EQ(contentModified, 1);
  SendMessageW(form.editor, WM_CHAR, L'\b', 1);
  EXPECT_EQ(backend->editorText(), "");
  EXPECT_EQ(contentModified, 1);  // deleting everything again leaves it changed

  contentModified = 0;
  pressKey(VK_TAB);
  PostMessageW(form.window, WM_CLOSE, 0, 0);
  EXPECT_EQ(runMessageLoop(form.window), 0);
  EXPECT_EQ(contentModified, 0);
}

// What is typed into a UTF-8 note stays UTF-8 until the editor is emptied.
TEST_F(MainWindowWin32Test, TypedTextKeepsTheDocumentsEncoding) {
  const std::string note = "\xEF\xBB\xBF\xE6\x98\x9F\xE6\x9C\x9F\xE4\xBA\x94";  // "星期五" in UTF-8, marked
  loadDocument(note);
  EXPECT_EQ(windowText(form.editor), L"星期五");
  EXPECT_EQ(documentEncoding, TextEncoding::utf8WithBom);
  SendMessageW(form.editor, EM_SETSEL, 3, 3);
  SendMessageW(form.editor, WM_CHAR, L'晴', 1);
  EXPECT_EQ(documentBytes(), note + "\xE6\x99\xB4");
  EXPECT_EQ(contentModified, 1);
  SendMessageW(form.editor, EM_SETSEL, 0, -1);
  SendMessageW(form.editor, WM_CLEAR, 0, 0);
  EXPECT_EQ(documentEncoding, TextEncoding::gbk);
}

TEST_F(MainWindowWin32Test, EscWithoutChangesClosesAndEndsTheLoopWithZero) {
  bool asked = false;
  whenBoxOpens([&](HWND box) {
    asked = true;
    pressButton(box, IDNO);
  });
  pressKey(VK_ESCAPE);
  EXPECT_EQ(runMessageLoop(form.window), 0);
  EXPECT_FALSE(IsWindow(form.window));
  EXPECT_FALSE(asked);
}

TEST_F(MainWindowWin32Test, EscWithChangesAsksAndCancelKeepsTheWindow) {
  SendMessageW(form.editor, WM_CHAR, L'a', 1);
  std::vector<std::wstring> questions;
  whenBoxOpens([&](HWND box) {
    questions.push_back(childText(box, 0xFFFF));
    pressButton(box, IDCANCEL);
    // Once this box has gone, Esc again, and this time the text is dropped with No.
    pressKey(VK_ESCAPE);
    whenBoxOpens([&](HWND again) {
      questions.push_back(windowText(form.window));  // the window is still there
      pressButton(again, IDNO);
    });
  });
  pressKey(VK_ESCAPE);
  EXPECT_EQ(runMessageLoop(form.window), 0);
  EXPECT_EQ(questions, (std::vector<std::wstring>{L"文本内容已改变 是否需要保存？", L"QuorlinV1.2"}));
  EXPECT_FALSE(IsWindow(form.window));
}

// Answers boxes that open one after another, each with its own answer in turn. A thread timer looks at
// the active window on each tick: once the box answered last has gone, a new active window other than
// the main window (which becomes active again between two boxes) takes the next answer.
std::vector<std::function<void(HWND)>> answersInTurn;
HWND mainWindowInTest = nullptr;
HWND answeredLast = nullptr;

void CALLBACK answerTheActiveBox(HWND, UINT, UINT_PTR timer, DWORD) {
  if (answersInTurn.empty()) {
    KillTimer(nullptr, timer);
    return;
  }
  if (answeredLast && IsWindow(answeredLast)) return;
  HWND active = GetActiveWindow();
  if (!active || active == mainWindowInTest || !IsWindowVisible(active)) return;
  answeredLast = active;
  const auto answer = std::move(answersInTurn.front());
  answersInTurn.erase(answersInTurn.begin());
  answer(active);
}

void answerInTurn(HWND mainWindow, std::vector<std::function<void(HWND)>> answers) {
  answersInTurn = std::move(answers);
  mainWindowInTest = mainWindow;
  answeredLast = nullptr;
  SetTimer(nullptr, 0, 20, answerTheActiveBox);
}

// A passphrase typed into the masked box, confirmed.
std::function<void(HWND)> enterPassphrase(const std::wstring& passphrase) {
  return [passphrase](HWND box) {
    SetWindowTextW(FindWindowExW(box, nullptr, L"Edit", nullptr), passphrase.c_str());
    pressButton(box, IDOK);
  };
}

// A name typed into a file dialog and confirmed.
std::function<void(HWND)> chooseFile(const std::wstring& name) {
  return [name](HWND box) {
    for (int field : {0x47C, 0x480})  // the name's combo box or edit field
      if (GetDlgItem(box, field)) SetDlgItemTextW(box, field, name.c_str());
    pressButton(box, IDOK);
  };
}

// "安全加密" and "解密" from the menu: scrypt runs off the window's thread while the window is disabled
// and stays open on a close request; then the text comes back from the file.
TEST_F(MainWindowWin32Test, SealedFileThroughTheMenuWhileTheWindowWaits) {
  sealWorkFactor = 10;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"quorlin-sealed-测试";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string text = wideToGbk(L"第一行\r\nsecond line");
  backend->setEditorText(text);
  const std::wstring passphrase = L"pass 口令";
  HMENU advanced = GetSubMenu(GetMenu(form.window), 2);

  answerInTurn(form.window,
               {enterPassphrase(passphrase), enterPassphrase(passphrase), chooseFile((folder / L"笔记").wstring())});
  SendMessageW(form.window, WM_COMMAND, GetMenuItemID(advanced, 2), 0);  // 安全加密
  EXPECT_FALSE(IsWindowEnabled(form.window)) << "the window waits for the work";
  SendMessageW(form.window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(form.window)) << "and stays open";
  EXPECT_TRUE(pumpUntil([this] { return IsWindowEnabled(form.window) != FALSE; }));
  EXPECT_TRUE(answersInTurn.empty());
  EXPECT_EQ(contentModified, 0);
  const std::string file = wideToGbk((folder / L"笔记.age").wstring());
  std::string plain;
  EXPECT_EQ(unsealBytes(readWholeFile(file), "pass \xE5\x8F\xA3\xE4\xBB\xA4", plain), SealStatus::done)
      << "the passphrase as UTF-8";
  EXPECT_EQ(plain, text);

  backend->setEditorText("other");
  contentModified = 0;
  answerInTurn(form.window, {chooseFile(gbkToWide(file)), enterPassphrase(passphrase)});
  SendMessageW(form.window, WM_COMMAND, GetMenuItemID(advanced, 1), 0);  // 解密
  EXPECT_TRUE(pumpUntil([this] { return IsWindowEnabled(form.window) != FALSE; }));
  EXPECT_EQ(backend->editorText(), text);
  EXPECT_EQ(contentModified, 0);
  sealWorkFactor = defaultWorkFactor;
  std::filesystem::current_path(folder.parent_path());  // the dialogs may have made the folder current
  std::filesystem::remove_all(folder);
}

// Last: the program stays ending.
TEST_F(MainWindowWin32Test, ExitEndsTheLoopAndNoEventReachesAHandlerAfterIt) {
  SendMessageW(form.editor, WM_CHAR, L'a', 1);
  int questions = 0;
  whenBoxOpens([&](HWND box) {
    ++questions;
    pressButton(box, IDNO);
  });
  HMENU file = GetSubMenu(GetMenu(form.window), 0);
  PostMessageW(form.window, WM_COMMAND, GetMenuItemID(file, 3), 0);  // 退出
  EXPECT_EQ(runMessageLoop(form.window), 0);
  EXPECT_EQ(questions, 1);
  EXPECT_TRUE(programEnding());
  EXPECT_FALSE(IsWindowVisible(form.window));
  contentModified = 0;
  SendMessageW(form.editor, WM_CHAR, L'b', 1);
  EXPECT_EQ(contentModified, 0);
  whenBoxOpens([&](HWND box) {
    ++questions;
    pressButton(box, IDNO);
  });
  DestroyWindow(form.window);  // as start-up does after the loop: no question now
  EXPECT_EQ(questions, 1);
}

}  // namespace
