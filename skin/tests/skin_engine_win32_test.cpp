// The real skin engine on Windows, written out and loaded by the loader, drawing live windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/library.h"
#include "skin/skin_data.h"
#include "skin/skin_engine_api.h"
#include "skin/skin_format.h"
#include "skin/skin_loader.h"
#include "skin/tests/run_directory_fixture.h"

#include <windows.h>

namespace {

// Finds the engine's function in the library the loader has written and loaded.
template <typename Function>
Function* engine(const char* name) {
  return reinterpret_cast<Function*>(libraryFunction("SkinH_EL.dll", name));
}

const unsigned char* bytesOf(std::string_view skin) { return reinterpret_cast<const unsigned char*>(skin.data()); }

// Turns the skin's 0xRRGGBB value into a COLORREF as the engine's fromRgb does: 0x2273C3 becomes
// RGB(0x22, 0x73, 0xC3).
COLORREF colourOf(int skin, SkinColour which) {
  const uint32_t rgb = skinColour(bytesOf(builtinSkin(skin)), which);
  return RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
}

// Reads a solid brush's colour back from its LOGBRUSH.
COLORREF brushColour(HBRUSH brush) {
  LOGBRUSH form{};
  GetObjectW(brush, sizeof form, &form);
  return form.lbColor;
}

// A window as the program's: a menu bar over an EDIT control.
struct SkinnedWindow {
  // A top-level STATIC window with no parent that is never shown. When made while a skin is
  // attached, the engine's creation hook subclasses it, and its two popup items become the bar's
  // first and last.
  SkinnedWindow() {
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"文件");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"帮助");
    window = CreateWindowExW(0, L"STATIC", L"skinned", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200, nullptr, bar,
                             GetModuleHandleW(nullptr), nullptr);
    // The EDIT child, whose colour messages go to the subclassed parent.
    editor = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 100, 50, window, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  }
  // Destroying the window ends in WM_NCDESTROY, where the engine removes its subclass.
  ~SkinnedWindow() { DestroyWindow(window); }

  // The colours an edit control would draw with: text, background and the brush.
  struct EditColours {
    COLORREF text, back, brush;
  };
  // Sends WM_CTLCOLOREDIT to the parent as the edit itself would. It then reads the text and
  // background colours the handler set on the edit's DC, and the brush it returned.
  EditColours editColours() {
    HDC dc = GetDC(editor);
    const auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(editor)));
    const EditColours colours{GetTextColor(dc), GetBkColor(dc), brushColour(brush)};
    ReleaseDC(editor, dc);
    return colours;
  }
  // The client background's top and bottom rows, as the window erases it into a bitmap, and their
  // distance.
  struct Background {
    COLORREF top, bottom;
    int height;
  };
  // Erases the client area into an off-screen bitmap through WM_ERASEBKGND, so the gradient is
  // read without showing the window. Pixels come from column 5, and the client's top is 0, so its
  // height is client.bottom.
  Background background() {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    RECT client{};
    GetClientRect(window, &client);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const Background rows{GetPixel(dc, 5, 0), GetPixel(dc, 5, client.bottom - 1), client.bottom};
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return rows;
  }
  // The brush that skinMenuBar set as the menu's background.
  COLORREF menuBar() {
    MENUINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIM_BACKGROUND;
    GetMenuInfo(GetMenu(window), &info);
    return brushColour(info.hbrBack);
  }
  // True only when skinMenuBar has made every bar item owner-drawn.
  bool barItemsDrawnByTheEngine() {
    HMENU bar = GetMenu(window);
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
      MENUITEMINFOW item{};
      item.cbSize = sizeof item;
      item.fMask = MIIM_FTYPE;
      GetMenuItemInfoW(bar, UINT(i), TRUE, &item);
      if (!(item.fType & MFT_OWNERDRAW)) return false;
    }
    return true;
  }

  HWND window = nullptr;
  HWND editor = nullptr;
};

// The engine's own mix, so expected values round as the engine's do: mix(RGB(0,0,0),
// RGB(255,255,255), 0.5) gives 0 + 127.5 + 0.5 = 128 per channel.
COLORREF mix(COLORREF from, COLORREF to, double amount) {
  const auto channel = [amount](int a, int b) { return BYTE(a + (b - a) * amount + 0.5); };
  return RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
             channel(GetBValue(from), GetBValue(to)));
}

using SkinEngineWin32Test = RunDirectoryTest;

// The background a window of the skin shows, aero on or off.
void expectBackground(SkinnedWindow& skinned, int number, COLORREF top) {
  const auto shown = skinned.background();
  EXPECT_EQ(shown.top, top);
  // The last row is y = height - 1, so paintBackground mixes it by (height - 1) / height, which is
  // 160/161 for a client 161 rows high.
  EXPECT_EQ(shown.bottom, mix(top, colourOf(number, SKIN_GRADIENT_BOTTOM), double(shown.height - 1) / shown.height));
}

void expectSkin(SkinnedWindow& skinned, int number) {
  EXPECT_EQ(skinned.menuBar(), colourOf(number, SKIN_MENU_BAR));
  EXPECT_TRUE(skinned.barItemsDrawnByTheEngine());
  const auto edit = skinned.editColours();
  EXPECT_EQ(edit.text, colourOf(number, SKIN_TEXT));
  EXPECT_EQ(edit.back, colourOf(number, SKIN_BASE));
  EXPECT_EQ(edit.brush, colourOf(number, SKIN_BASE));
}

// The existing window comes before every attach, so the engine reaches it by enumerating the
// thread's windows. The later window is made after each attach and is caught by the creation hook.
TEST_F(SkinEngineWin32Test, SkinColoursExistingAndLaterWindows) {
  SkinnedWindow existing;
  for (const int number : {5, 20}) {
    SCOPED_TRACE(number);
    loadBuiltinSkin(number);
    SkinSetAero* setAero = engine<SkinSetAero>("SkinH_SetAero");
    ASSERT_NE(setAero, nullptr);
    // Aero off, so the gradient top is the skin's own colour.
    EXPECT_EQ(setAero(0), 1);
    SkinnedWindow later;
    for (SkinnedWindow* skinned : {&existing, &later}) {
      expectSkin(*skinned, number);
      expectBackground(*skinned, number, colourOf(number, SKIN_GRADIENT_TOP));
    }
  }
}

// The window exists before skin 20 is attached. Intensity 100 mixes the top 0.6 * 100 / 255, about
// 0.235, of the way to the highlight, and intensity 255 mixes it 0.6 of the way.
TEST_F(SkinEngineWin32Test, AeroTintsTheBackgroundAsStronglyAsItsIntensity) {
  SkinnedWindow skinned;
  loadBuiltinSkin(20);
  SkinAdjustAero* adjust = engine<SkinAdjustAero>("SkinH_AdjustAero");
  ASSERT_NE(adjust, nullptr);
  const COLORREF top = colourOf(20, SKIN_GRADIENT_TOP), highlight = colourOf(20, SKIN_HIGHLIGHT);
  adjustAero(100, 0, 0, 0, 0, 0, 0);
  enableAero();
  expectBackground(skinned, 20, mix(top, highlight, 0.6 * 100 / 255));
  EXPECT_EQ(adjust(255, 0, 0, 0, 0, 0, 0, 0, 0), 1);
  expectBackground(skinned, 20, mix(top, highlight, 0.6));
  EXPECT_EQ(adjust(-4, 0, 0, 0, 0, 0, 0, 0, 0), 1);  // clamped to 0
  expectBackground(skinned, 20, top);
  // Aero changes only the background: the menu bar brush and the edit colours stay skin 20's.
  expectSkin(skinned, 20);
}

// A null pointer, a spoilt magic and a header one byte short must each return 0 and leave skin 20
// on the window.
TEST_F(SkinEngineWin32Test, BytesThatAreNoSkinChangeNothing) {
  SkinnedWindow skinned;
  loadBuiltinSkin(20);
  SkinAttachRes* attach = engine<SkinAttachRes>("SkinH_AttachRes");
  ASSERT_NE(attach, nullptr);
  std::string spoilt(builtinSkin(3));
  spoilt[0] = 'X';
  EXPECT_EQ(attach(nullptr, 0, "", 0, 0, 0), 0);
  EXPECT_EQ(attach(bytesOf(spoilt), int(spoilt.size()), "", 0, 0, 0), 0);
  EXPECT_EQ(attach(bytesOf(builtinSkin(3)), int(SKIN_HEADER_LENGTH) - 1, "", 0, 0, 0), 0);
  expectSkin(skinned, 20);
}

// The caller frees its bytes right after the call: the engine keeps what it needs.
TEST_F(SkinEngineWin32Test, KeepsNothingOfTheCallersBytes) {
  SkinnedWindow skinned;
  loadBuiltinSkin(20);
  SkinAttachRes* attach = engine<SkinAttachRes>("SkinH_AttachRes");
  ASSERT_NE(attach, nullptr);
  const std::string_view skin = builtinSkin(7);
  auto bytes = std::make_unique<std::vector<unsigned char>>(skin.begin(), skin.end());
  EXPECT_EQ(attach(bytes->data(), int(bytes->size()), "", 0, 0, 0), 1);
  std::fill(bytes->begin(), bytes->end(), 0xFF);
  bytes.reset();
  // Switching aero redraws every window of the thread from the colours the engine kept.
  engine<SkinSetAero>("SkinH_SetAero")(0);
  // Skin 7's colours can only come from the engine's own copy, since the caller's bytes are gone.
  expectSkin(skinned, 7);
}

}  // namespace
