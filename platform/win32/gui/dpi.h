#pragma once
// Sizes at the DPI a window is drawn at. The programs declare per-monitor awareness in their
// manifest, so the system does not stretch their windows: they scale their own sizes and fonts, and
// again when a window moves to a monitor of another DPI (WM_DPICHANGED). The per-monitor calls are
// looked up at run time, since systems before Windows 10 lack them.
struct HWND__;
struct tagNONCLIENTMETRICSW;

inline constexpr unsigned standardDpi = 96;

// The window's DPI: its monitor's for a per-monitor aware window, the system's otherwise. Without a
// window, the system's.
unsigned windowDpi(HWND__* window);

// Pixels at 96 DPI as many at dpi, rounded to the nearest.
int scaleToDpi(int pixels, unsigned dpi);

// The system's metric (GetSystemMetrics' index) and its non-client metrics (menu and caption fonts)
// at dpi.
int systemMetricAtDpi(int index, unsigned dpi);
bool nonClientMetricsAtDpi(tagNONCLIENTMETRICSW& metrics, unsigned dpi);
