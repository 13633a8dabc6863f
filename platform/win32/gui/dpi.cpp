/*
 * Gives sizes at a window's DPI by calling the per-monitor user32 functions when GetProcAddress
 * finds them, and the system-wide calls otherwise. Each function is looked up once, into a
 * function-local static. windowDpi falls back to systemDpi. systemDpi falls back in turn to the
 * screen's LOGPIXELSY, and then to standardDpi.
 */
#include "platform/win32/gui/dpi.h"

#include <windows.h>

namespace {

// A function of user32 by name, null where the system lacks it.
template <typename Function>
Function* user32Function(const char* name) {
  // GetProcAddress returns a FARPROC, and the cast through void* turns it into the requested
  // function type.
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

unsigned systemDpi() {
  // The static is set on the first call only, so later calls skip the lookup.
  static auto* const forSystem = user32Function<UINT WINAPI()>("GetDpiForSystem");
  if (forSystem) return forSystem();
  HDC screen = GetDC(nullptr);
  // If GetDC fails, dpi is 0, and the return below falls back to standardDpi.
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? unsigned(dpi) : standardDpi;
}

}  // namespace

unsigned windowDpi(HWND window) {
  static auto* const forWindow = user32Function<UINT WINAPI(HWND)>("GetDpiForWindow");
  // A null window, a missing GetDpiForWindow, or a result of 0 from it all lead to the system's
  // DPI.
  const unsigned dpi = window && forWindow ? forWindow(window) : 0;
  return dpi ? dpi : systemDpi();
}

// MulDiv rounds to the nearest whole number. For example, 10 pixels at 144 DPI give 10*144/96 =
// 15, and 7 pixels at 120 DPI give 8.75, which rounds to 9.
int scaleToDpi(int pixels, unsigned dpi) { return MulDiv(pixels, int(dpi), int(standardDpi)); }

int systemMetricAtDpi(int index, unsigned dpi) {
  static auto* const forDpi = user32Function<int WINAPI(int, UINT)>("GetSystemMetricsForDpi");
  return forDpi ? forDpi(index, dpi) : GetSystemMetrics(index);
}

bool nonClientMetricsAtDpi(NONCLIENTMETRICSW& metrics, unsigned dpi) {
  static auto* const forDpi = user32Function<BOOL WINAPI(UINT, UINT, void*, UINT, UINT)>("SystemParametersInfoForDpi");
  // cbSize must be filled in before either call reads the structure.
  metrics.cbSize = sizeof metrics;
  return forDpi ? forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)
                : SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
}
