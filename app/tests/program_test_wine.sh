#!/usr/bin/env bash
# The real Windows program under Wine, on an X server (Xvfb) with no window manager, Wine drawing the
# window's frame itself: the window is captioned as given, 766x485 from frame to frame and centred on
# the 1280x800 screen; it writes its skin engine next to itself once, hidden, and runs on without a
# skin when that file is broken; it ends with exit code 0 on Esc. (Keys reach Wine's message boxes
# unreliably without a window manager: the close prompt is tested in main_window_win32_test.)
#
# It runs in a Wine prefix of its own: a Wine server started without a display (by a test that needs
# none) would give the program a screen of 1024x768.
# Usage: program_test_wine.sh WINE_LOADER PATH_TO_QUORLIN_EXE WINDOW_CAPTION
set -euo pipefail
wine=$1
program=$2
caption=$3
top=$(mktemp -d)
export WINEPREFIX=$top/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix's server ends before the folder goes; the test's result stands whatever this does.
trap 'set +e; "$(dirname "$wine")/wineserver" -k 2>/dev/null; "$(dirname "$wine")/wineserver" -w 2>/dev/null; rm -rf "$top"' EXIT
run=$top/program
mkdir "$run"
cp "$program" "$run/quorlin.exe"
"$wine" wineboot -i >/dev/null 2>&1
# The frame drawn by Wine rather than by a window manager, so that the X window is the whole window.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
"$(dirname "$wine")/wineserver" -w

# Runs the program with the steps given as xdotool commands in $1 ($w is the window); prints the
# window's geometry, then the exit code.
session() {
  timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    cd "$1"
    "$4" ./quorlin.exe 2>/dev/null & pid=$!
    w=$(xdotool search --sync --name "^${3//./\\.}$" | head -n 1)
    sleep 1
    xwininfo -id "$w" | awk "/Absolute upper-left X/ {x=\$4} /Absolute upper-left Y/ {y=\$4}
      /Width:/ {wd=\$2} /Height:/ {h=\$2} END {print wd \"x\" h \"+\" x \"+\" y}"
    xdotool windowfocus --sync "$w"
    eval "$2"
    wait $pid; echo $?' _ "$run" "$1" "$caption" "$wine"
}

# DOS attributes as Wine keeps them beside a file: a hexadecimal number, 2 for hidden.
hidden() { python3 -c 'import os, sys; sys.exit(0 if int(os.getxattr(sys.argv[1], "user.DOSATTRIB"), 16) & 2 else 1)' "$1"; }

result=$(session 'xdotool key Escape')
[ "$(sed -n 1p <<<"$result")" = "766x485+257+157" ] || { echo "window at $(sed -n 1p <<<"$result"), not 766x485+257+157"; exit 1; }
[ "$(sed -n 2p <<<"$result")" = 0 ] || { echo "closed with Esc: exit code $(sed -n 2p <<<"$result"), not 0"; exit 1; }
[ -f "$run/SkinH_EL.dll" ] || { echo "the skin engine was not written"; exit 1; }
hidden "$run/SkinH_EL.dll" || { echo "the skin engine is not hidden"; exit 1; }
[ "$(head -c 2 "$run/SkinH_EL.dll")" = MZ ] || { echo "the skin engine is not a Windows library"; exit 1; }

# A broken engine, made visible: the program runs without a skin and leaves the file as it is.
printf 'broken' > "$run/SkinH_EL.dll"
python3 -c 'import os, sys; os.setxattr(sys.argv[1], "user.DOSATTRIB", b"0x0")' "$run/SkinH_EL.dll"
result=$(session 'xdotool key Escape')
[ "$(sed -n 2p <<<"$result")" = 0 ] || { echo "without a skin: exit code $(sed -n 2p <<<"$result"), not 0"; exit 1; }
[ "$(cat "$run/SkinH_EL.dll")" = broken ] || { echo "the broken engine was written again"; exit 1; }
if hidden "$run/SkinH_EL.dll"; then echo "the engine's attributes were set again"; exit 1; fi
echo "passed"
