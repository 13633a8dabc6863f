// The skin engine on Windows. It draws the windows of the thread that attaches a skin, present and
// created later (a thread hook catches those), in the skin's colours: each top-level window is
// subclassed to paint its client background and to give its edit controls and dialog texts their
// colours, and its menu bar is drawn by the engine on a brush of the bar's colour. Everything runs on
// the GUI thread.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/gui/dpi.h"
#include "skin/skin_engine_api.h"
#include "skin/skin_format.h"

namespace {

COLORREF colours[SKIN_COLOUR_COUNT];
bool skinAttached = false;
bool aeroOn = false;
int aeroIntensity = 100;  // 0..255: how strongly the window's background is tinted

HBRUSH menuBarBrush = nullptr;
HBRUSH baseBrush = nullptr;
HBRUSH windowBrush = nullptr;
HHOOK creationHook = nullptr;

// The menu bars' items, which the engine draws itself (their item data is the index here).
struct BarItem {
  std::wstring caption;
  bool last;  // the bar's last item, whose drawing also fills the bar's empty rest
};
std::vector<BarItem> barItems;

COLORREF fromRgb(uint32_t rgb) { return RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF); }

COLORREF mix(COLORREF from, COLORREF to, double amount) {
  const auto channel = [amount](int a, int b) { return BYTE(a + (b - a) * amount + 0.5); };
  return RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
             channel(GetBValue(from), GetBValue(to)));
}

// Without a skin the aero effect works on the system's own colours.
void takeSystemColours() {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  colours[SKIN_WINDOW] = colours[SKIN_MENU_BAR] = colours[SKIN_GRADIENT_BOTTOM] = face;
  colours[SKIN_GRADIENT_TOP] = mix(face, RGB(255, 255, 255), 0.25);
  colours[SKIN_HIGHLIGHT] = GetSysColor(COLOR_HIGHLIGHT);
  colours[SKIN_HIGHLIGHTED_TEXT] = GetSysColor(COLOR_HIGHLIGHTTEXT);
  colours[SKIN_MENU_TEXT] = GetSysColor(COLOR_MENUTEXT);
  colours[SKIN_WINDOW_TEXT] = GetSysColor(COLOR_WINDOWTEXT);
  colours[SKIN_BASE] = GetSysColor(COLOR_WINDOW);
  colours[SKIN_TEXT] = GetSysColor(COLOR_WINDOWTEXT);
}

void replaceBrush(HBRUSH& brush, COLORREF colour) {
  if (brush) DeleteObject(brush);
  brush = CreateSolidBrush(colour);
}

// The client background: a gradient from top to bottom, its top tinted towards the highlight colour
// as strongly as the aero intensity while the effect is on.
void paintBackground(HWND window, HDC dc) {
  RECT client{};
  GetClientRect(window, &client);
  const COLORREF top = aeroOn ? mix(colours[SKIN_GRADIENT_TOP], colours[SKIN_HIGHLIGHT], 0.6 * aeroIntensity / 255.0)
                              : colours[SKIN_GRADIENT_TOP];
  const int height = std::max<int>(client.bottom - client.top, 1);
  for (int y = client.top; y < client.bottom; ++y) {
    HBRUSH band = CreateSolidBrush(mix(top, colours[SKIN_GRADIENT_BOTTOM], double(y - client.top) / height));
    const RECT line{client.left, y, client.right, y + 1};
    FillRect(dc, &line, band);
    DeleteObject(band);
  }
}

// The system's menu font at the window's DPI.
HFONT menuFont(HWND window) {
  NONCLIENTMETRICSW metrics{};
  nonClientMetricsAtDpi(metrics, windowDpi(window));
  return CreateFontIndirectW(&metrics.lfMenuFont);
}

void measureBarItem(HWND window, MEASUREITEMSTRUCT& item) {
  if (item.itemData >= barItems.size()) return;
  HDC dc = GetDC(window);
  HFONT font = menuFont(window);
  HGDIOBJ previous = SelectObject(dc, font);
  RECT extent{};
  DrawTextW(dc, barItems[item.itemData].caption.c_str(), -1, &extent, DT_SINGLELINE | DT_CALCRECT);
  SelectObject(dc, previous);
  DeleteObject(font);
  ReleaseDC(window, dc);
  const unsigned dpi = windowDpi(window);
  item.itemWidth = UINT(extent.right - extent.left + scaleToDpi(12, dpi));
  item.itemHeight =
      UINT(std::max<LONG>(extent.bottom - extent.top + scaleToDpi(4, dpi), systemMetricAtDpi(SM_CYMENU, dpi)));
}

void drawBarItem(HWND window, const DRAWITEMSTRUCT& item) {
  if (item.itemData >= barItems.size()) return;
  const BarItem& bar = barItems[item.itemData];
  // Some systems (Wine) leave the bar beyond its items in the system's menu colour.
  MENUBARINFO info{};
  info.cbSize = sizeof info;
  RECT frame{};
  if (bar.last && GetMenuBarInfo(window, OBJID_MENU, 0, &info) && GetWindowRect(window, &frame)) {
    const RECT rest{item.rcItem.right, item.rcItem.top, info.rcBar.right - frame.left, item.rcItem.bottom};
    FillRect(item.hDC, &rest, menuBarBrush);
  }
  const bool selected = item.itemState & (ODS_SELECTED | ODS_HOTLIGHT);
  HBRUSH back = CreateSolidBrush(selected ? colours[SKIN_HIGHLIGHT] : colours[SKIN_MENU_BAR]);
  FillRect(item.hDC, &item.rcItem, back);
  DeleteObject(back);
  HFONT font = menuFont(window);
  HGDIOBJ previous = SelectObject(item.hDC, font);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, selected ? colours[SKIN_HIGHLIGHTED_TEXT] : colours[SKIN_MENU_TEXT]);
  RECT text = item.rcItem;
  DrawTextW(item.hDC, bar.caption.c_str(), -1, &text,
            DT_SINGLELINE | DT_CENTER | DT_VCENTER | ((item.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0));
  SelectObject(item.hDC, previous);
  DeleteObject(font);
}

// The menu bar on the bar's brush, its items drawn by the engine in the menu text colour.
void skinMenuBar(HWND window) {
  HMENU bar = GetMenu(window);
  if (!bar) return;
  MENUINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIM_BACKGROUND;
  info.hbrBack = menuBarBrush;
  SetMenuInfo(bar, &info);
  for (int i = 0, count = GetMenuItemCount(bar); i < count; ++i) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE;
    if (!GetMenuItemInfoW(bar, UINT(i), TRUE, &item) || (item.fType & MFT_OWNERDRAW)) continue;
    wchar_t caption[256] = {};
    item.fMask = MIIM_STRING;
    item.dwTypeData = caption;
    item.cch = UINT(std::size(caption));
    if (!GetMenuItemInfoW(bar, UINT(i), TRUE, &item)) continue;
    barItems.push_back({caption, i == count - 1});
    item.fMask = MIIM_FTYPE | MIIM_DATA;
    item.fType = MFT_OWNERDRAW;
    item.dwItemData = barItems.size() - 1;
    SetMenuItemInfoW(bar, UINT(i), TRUE, &item);
  }
  DrawMenuBar(window);
}

void remeasureMenuBar(HWND window) {
  HMENU bar = GetMenu(window);
  for (int i = 0, count = bar ? GetMenuItemCount(bar) : 0; i < count; ++i) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE;
    if (GetMenuItemInfoW(bar, UINT(i), TRUE, &item)) SetMenuItemInfoW(bar, UINT(i), TRUE, &item);
  }
  if (bar) DrawMenuBar(window);
}

LRESULT CALLBACK skinnedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_ERASEBKGND: paintBackground(window, reinterpret_cast<HDC>(wParam)); return 1;
    case WM_CTLCOLOREDIT:
      SetTextColor(reinterpret_cast<HDC>(wParam), colours[SKIN_TEXT]);
      SetBkColor(reinterpret_cast<HDC>(wParam), colours[SKIN_BASE]);
      return reinterpret_cast<LRESULT>(baseBrush);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN:
      SetTextColor(reinterpret_cast<HDC>(wParam), colours[SKIN_WINDOW_TEXT]);
      SetBkColor(reinterpret_cast<HDC>(wParam), colours[SKIN_WINDOW]);
      return reinterpret_cast<LRESULT>(windowBrush);
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item->CtlType != ODT_MENU) break;
      measureBarItem(window, *item);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlType != ODT_MENU) break;
      drawBarItem(window, *item);
      return TRUE;
    }
    case WM_CREATE: {
      // A window subclassed at its creation has its menu bar only now.
      const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
      skinMenuBar(window);
      return result;
    }
    case WM_DPICHANGED: {
      // The bar's items measured again at the new DPI: changing an item drops the bar's sizes.
      const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
      remeasureMenuBar(window);
      return result;
    }
    case WM_NCDESTROY: RemoveWindowSubclass(window, skinnedWindowProc, 0); break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

void skinWindow(HWND window) {
  SetWindowSubclass(window, skinnedWindowProc, 0, 0);
  skinMenuBar(window);
  RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

BOOL CALLBACK skinEach(HWND window, LPARAM) {
  skinWindow(window);
  return TRUE;
}

void redrawAll() { EnumThreadWindows(GetCurrentThreadId(), skinEach, 0); }

// Top-level windows created after the skin was attached (message boxes, dialogs) take it too.
LRESULT CALLBACK creationHookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && skinAttached) {
    const CREATESTRUCTW* form = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
    if (!(form->style & WS_CHILD)) SetWindowSubclass(reinterpret_cast<HWND>(wParam), skinnedWindowProc, 0, 0);
  }
  return CallNextHookEx(creationHook, code, wParam, lParam);
}

void updateBrushes() {
  replaceBrush(menuBarBrush, colours[SKIN_MENU_BAR]);
  replaceBrush(baseBrush, colours[SKIN_BASE]);
  replaceBrush(windowBrush, colours[SKIN_WINDOW]);
}

}  // namespace

// Applies the skin in data (size bytes). The text argument, a password for protected skins, and the
// three flags are not used by this format. 1 when the skin was applied; 0, and nothing changed, when
// the bytes are no skin.
extern "C" int SKIN_CALL SkinH_AttachRes(const unsigned char* data, int size, const char*, int, int, int) {
  if (size <= 0 || !isSkin(data, size_t(size))) return 0;
  for (int i = 0; i < SKIN_COLOUR_COUNT; ++i) colours[i] = fromRgb(skinColour(data, SkinColour(i)));
  skinAttached = true;
  updateBrushes();
  if (!creationHook) creationHook = SetWindowsHookExW(WH_CBT, creationHookProc, nullptr, GetCurrentThreadId());
  redrawAll();
  return 1;
}

// The first value, 0 to 255, is the aero effect's intensity; the other eight are not used.
extern "C" int SKIN_CALL SkinH_AdjustAero(int intensity, int, int, int, int, int, int, int, int) {
  aeroIntensity = std::clamp(intensity, 0, 255);
  if (aeroOn) redrawAll();
  return 1;
}

// Switches the aero effect on (non-zero) or off (0).
extern "C" int SKIN_CALL SkinH_SetAero(int on) {
  aeroOn = on != 0;
  if (!skinAttached) {
    takeSystemColours();
    updateBrushes();
  }
  redrawAll();
  return 1;
}
