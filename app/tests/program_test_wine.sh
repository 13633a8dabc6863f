#!/usr/bin/env bash
# The real Windows program under Wine, on an X server (Xvfb) with no window manager, Wine drawing the
# window's frame itself: the window is captioned as given, 766x485 from frame to frame and centred on
# the 1280x800 screen; it writes its skin engine next to itself once, hidden, and runs on without a
# skin when that file is broken; it ends with exit code 0 on Esc. (Keys reach Wine's message boxes
# unreliably without a window manager: the close prompt is tested in main_window_win32_test.)
# Usage: program_test_wine.sh WINE_LOADER PATH_TO_QUORLIN_EXE WINDOW_CAPTION
set -euo pipefail
wine=$1
program=$2
caption=$3
source "$(dirname "$0")/wine_program.sh"
"$wineserver" -w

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
