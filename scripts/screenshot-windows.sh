#!/usr/bin/env bash
# Takes the README's screenshot of the Windows program under Wine (docs/windows.png): the window with a
# note opened through 文件 > 打开, under Xvfb with the openbox window manager, Wine drawing the frame.
# "宋体" and the dialogs' fonts are mapped to the installed WenQuanYi font in a Wine prefix of its own.
# With the argument zh it runs on a Chinese Windows (LANG=zh_CN.UTF-8: code page 936, Wine's own texts
# in Chinese) and also takes the Open dialog and the question about changed text on Esc:
# docs/windows-zh.png, docs/windows-zh-dialog.png and docs/windows-zh-box.png. With a number, the DPI
# (Wine's LogPixels, 144 for 150%), it takes the window at that DPI: docs/windows-144dpi.png.
# Needs the Windows build (scripts/build-windows.sh), wine64, openbox and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
shots=docs/windows
dpi=96
if [ "${1:-}" = zh ]; then
  export LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8
  shots=docs/windows-zh
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  dpi=$1
  shots=docs/windows-${dpi}dpi
fi
command -v import >/dev/null || { echo "screenshot-windows.sh: needs ImageMagick (apt-get install imagemagick)"; exit 1; }
program=build/windows/app/quorlin.exe
[ -f "$program" ] || { echo "screenshot-windows.sh: build the Windows program first (scripts/build-windows.sh)"; exit 1; }
wine=/usr/lib/wine/wine64

run=/tmp/quorlin-windows-screenshot
rm -rf "$run"
mkdir -p "$run/program" "$run/笔记"
export WINEPREFIX=$run/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'set +e; "$(dirname "$wine")/wineserver" -k 2>/dev/null; "$(dirname "$wine")/wineserver" -w; rm -rf "$run"' EXIT
cp "$program" "$run/program/quorlin.exe"
printf '%s\r\n' '星期五，晴。' '今天把这份记事加密保存，密码只有我知道。' '' \
  'Friday, sunny. The note is saved encrypted under a number only I know.' |
  iconv -f UTF-8 -t GBK > "$run/笔记/note.txt"

"$wine" wineboot -i >/dev/null 2>&1
# A registry file in UTF-16 carries the Chinese font name whatever the ANSI code page.
printf '\xef\xbb\xbfWindows Registry Editor Version 5.00\r\n\r\n%s\r\n%s\r\n%s\r\n%s\r\n\r\n%s\r\n%s\r\n\r\n%s\r\n%s\r\n' \
  '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' '"宋体"="WenQuanYi Micro Hei"' \
  '"SimSun"="WenQuanYi Micro Hei"' '"Tahoma"="WenQuanYi Micro Hei"' \
  '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Decorated"="N"' \
  '[HKEY_CURRENT_USER\Control Panel\Desktop]' "\"LogPixels\"=dword:$(printf %08x "$dpi")" |
  iconv -f UTF-8 -t UTF-16LE > "$run/settings.reg"
"$wine" regedit /S "$run/settings.reg"
"$(dirname "$wine")/wineserver" -w

# The program under openbox: 文件 > 打开 and the note, then (zh) Esc after a change; shoot() takes one
# window, the given one or the active one (a dialog, a box).
app/tests/under_window_manager.sh bash -c '
  set -euo pipefail
  shoot() { eval "$(xdotool getwindowgeometry --shell "$1")"; import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$2"; }
  cd "$1/笔记"
  "$3" ../program/quorlin.exe 2>/dev/null & pid=$!
  w=$(xdotool search --sync --name "^QuorlinV1\.2$" | head -n 1)
  sleep 2
  xdotool mousemove --window "$w" $((20 * $5 / 96)) $((32 * $5 / 96)) click 1   # 文件
  sleep 0.7
  xdotool key Down Down Return                    # 打开
  sleep 2
  [ "$4" != docs/windows-zh ] || shoot "$(xdotool getactivewindow)" "$2/$4-dialog.png"
  xdotool type note.txt
  xdotool key Return
  sleep 1.5
  xdotool mousemove 0 0
  sleep 0.5
  shoot "$w" "$2/$4.png"
  if [ "$4" = docs/windows-zh ]; then
    xdotool key ctrl+End Return                   # a change, then Esc: the question about it
    xdotool key Escape
    sleep 1.5
    shoot "$(xdotool getactivewindow)" "$2/$4-box.png"
  fi
  kill $pid' _ "$run" "$PWD" "$wine" "$shots" "$dpi"
echo "$shots*.png written"
