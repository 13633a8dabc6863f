#!/usr/bin/env bash
# The program and its window at 144 DPI, Wine's LogPixels setting, where the program scales itself as a
# per-monitor DPI aware program does. The real quorlin.exe, on an X server with no window manager and
# Wine drawing the frame, is 1149x728 from frame to frame (766x485 at 96 DPI) and centred on the
# 1280x800 screen, and ends with exit code 0 on Esc; the window tests of the form at start (outer size,
# place, the editor's font) and of the editor filling the client area pass at that DPI.
# Usage: dpi_test_wine.sh WINE_LOADER PATH_TO_QUORLIN_EXE PATH_TO_MAIN_WINDOW_WIN32_TEST_EXE WINDOW_CAPTION
set -euo pipefail
wine=$1
program=$2
window_test=$3
caption=$4
source "$(dirname "$0")/wine_program.sh"
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
"$wineserver" -w

result=$(session 'xdotool key Escape')
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w
[ "$(sed -n 1p <<<"$result")" = "1149x728+65+36" ] ||
  { echo "window at $(sed -n 1p <<<"$result") at 144 DPI, not 1149x728+65+36"; exit 1; }
[ "$(sed -n 2p <<<"$result")" = 0 ] || { echo "closed with Esc: exit code $(sed -n 2p <<<"$result"), not 0"; exit 1; }

QUORLIN_EXPECTED_DPI=144 "$(dirname "$0")/under_window_manager.sh" "$wine" "$window_test" \
  --gtest_filter='MainWindowWin32Test.FormAtStart:MainWindowWin32Test.EditorFillsTheClientArea'
echo "passed"
