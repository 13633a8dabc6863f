# shellcheck shell=bash
# Sourced by the tests of the real quorlin.exe under Wine, on an X server (Xvfb) with no window manager,
# Wine drawing the window's frame itself, so that the X window is the whole window. Needs $wine (the
# loader), $program and $caption. Copies the program into $run, in a Wine prefix of its own below $top
# (a Wine server started without a display, by a test that needs none, would give the program a screen
# of 1024x768), booted but with its server still up, so that the test can add settings before it waits
# for "$wineserver" -w.
top=$(mktemp -d)
wineserver="$(dirname "$wine")/wineserver"
export WINEPREFIX=$top/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
# The prefix's server ends before the folder goes; the test's result stands whatever this does.
trap 'set +e; "$wineserver" -k 2>/dev/null; "$wineserver" -w 2>/dev/null; rm -rf "$top"' EXIT
run=$top/program
mkdir "$run"
cp "$program" "$run/quorlin.exe"
"$wine" wineboot -i >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1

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
