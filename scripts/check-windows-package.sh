#!/usr/bin/env bash
# Checks the Windows packages that scripts/package-windows.sh made (in build/packages, or the folder
# given): the programs in each zip carry their manifest, icon and version information and are stripped;
# then, in a fresh 64-bit Wine prefix, each installer installs per machine into its Program Files
# folder with the skin engine beside the program, a Start menu shortcut named "Quorlin 私密记事本" and
# an Add/Remove Programs entry with the icon; the installed program shows its window, ends on Esc and
# writes nothing beside itself; installing the other build replaces the installed one (the upgrade
# rule); and uninstalling leaves no file or folder behind.
# Usage: check-windows-package.sh [PACKAGE_FOLDER]
set -euo pipefail
packages=$(realpath "${1:-$(dirname "$0")/../build/packages}")
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
fail() { echo "check-windows-package: $*"; exit 1; }
start=$SECONDS

msi_x64=$(ls "$packages"/quorlin-*-x64.msi) msi_x86=$(ls "$packages"/quorlin-*-x86.msi)
top=$(mktemp -d)
export WINEPREFIX=$top/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
trap 'set +e; "$wineserver" -k 2>/dev/null; "$wineserver" -w 2>/dev/null; rm -rf "$top"' EXIT

# The programs in the zips, which are the installers' too.
for zip in "$packages"/quorlin-*-x64.zip "$packages"/quorlin-*-x86.zip; do
  names=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
  [ "$names" = "LICENSE.txt quorlin-cipher.exe quorlin.exe " ] || fail "$(basename "$zip") holds $names"
  rm -rf "$top/zip"
  unzip -q "$zip" -d "$top/zip"
  grep -q "MIT License" "$top/zip/LICENSE.txt" || fail "$(basename "$zip"): LICENSE.txt lacks the licence"
  for exe in quorlin.exe quorlin-cipher.exe; do
    resources=$(wrestool -l "$top/zip/$exe")
    for type in 'type=24 --name=1' 'type=group_icon' 'type=version'; do
      grep -q -- "$type" <<<"$resources" || fail "$(basename "$zip"): $exe lacks the resource $type"
    done
    manifest=$(wrestool -x --raw -t 24 -n 1 "$top/zip/$exe")
    for setting in Microsoft.Windows.Common-Controls PerMonitorV2 '<dpiAware' longPathAware supportedOS; do
      grep -q -- "$setting" <<<"$manifest" || fail "$(basename "$zip"): the manifest of $exe lacks $setting"
    done
    x86_64-w64-mingw32-objdump -t "$top/zip/$exe" 2>/dev/null | grep -q 'no symbols' || fail "$(basename "$zip"): $exe is not stripped"
  done
done

"$wine" wineboot -i >/dev/null 2>&1
"$wineserver" -w
drive=$WINEPREFIX/drive_c
installed() { find "$drive" -iname '*quorlin*'; }
# msiexec with an option and an MSI, quietly.
msiexec() { (cd "$(dirname "$2")" && "$wine" msiexec "$1" "$(basename "$2")" /qn); }
# Entries in Add/Remove Programs, 32-bit programs' included.
arp_entries() {
  for view in Software Software\\Wow6432Node; do
    "$wine" reg query "HKLM\\$view\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s 2>/dev/null || true
  done | grep -c 'DisplayName.*REG_SZ.*Quorlin' || true
}

# Installs an MSI; checks where its files went, the shortcut, the Add/Remove Programs entry and that
# it is the only one.
install() {
  local msi=$1 folder=$2 files
  msiexec /i "$msi" || fail "installing $(basename "$msi") failed"
  [ -d "$drive/$folder/Quorlin" ] || fail "$(basename "$msi") did not install into $folder"
  files=$(LC_ALL=C ls -A "$drive/$folder/Quorlin" | tr '\n' ' ')
  [ "$files" = "LICENSE.txt SkinH_EL.dll quorlin-cipher.exe quorlin.exe " ] || fail "$(basename "$msi") installed $files"
  find "$drive" -name 'Quorlin 私密记事本.lnk' | grep -q . || fail "$(basename "$msi") made no Start menu shortcut"
  [ "$(arp_entries)" = 1 ] || fail "after $(basename "$msi"): $(arp_entries) entries in Add/Remove Programs, not 1"
  "$wine" reg query 'HKLM\Software\Classes\Installer\Products' /s 2>/dev/null | grep -q 'ProductIcon.*quorlin.ico' ||
    fail "$(basename "$msi"): no icon in Add/Remove Programs"
}

# Starts the installed program from its folder: its window must show, Esc end it with 0, and the folder
# stay as it was.
run_installed() {
  local folder=$1 loader=$2 before result
  before=$(cd "$drive/$folder/Quorlin" && ls -lA --time-style=+%s)
  # A Wine server keeps the display of its first program: the one msiexec started, with none, ends first.
  "$wineserver" -w
  result=$(timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    "$1" "C:\\$2\\Quorlin\\quorlin.exe" 2>/dev/null & pid=$!
    w=$(timeout 60 xdotool search --sync --name "^QuorlinV" | head -n 1)
    [ -n "$w" ] || { echo "no window"; kill $pid 2>/dev/null; exit 0; }
    sleep 1
    xdotool windowfocus --sync "$w" key Escape
    wait $pid; echo $?' _ "$loader" "${folder//\//\\}") || true
  "$wineserver" -w
  [ "$result" = 0 ] || fail "the program in $folder: $result"
  [ "$(cd "$drive/$folder/Quorlin" && ls -lA --time-style=+%s)" = "$before" ] ||
    fail "the program wrote into $folder/Quorlin"
}

install "$msi_x64" "Program Files"
run_installed "Program Files" "$wine"
msiexec /x "$msi_x64" || fail "uninstalling $(basename "$msi_x64") failed"
[ -z "$(installed)" ] || fail "left behind by $(basename "$msi_x64"): $(installed)"

install "$msi_x86" "Program Files (x86)"
run_installed "Program Files (x86)" /usr/lib/wine/wine
# The other build over it: the upgrade rule removes the one installed.
install "$msi_x64" "Program Files"
[ ! -e "$drive/Program Files (x86)/Quorlin" ] || fail "installing over the x86 build left it in place"
msiexec /x "$msi_x64" || fail "uninstalling $(basename "$msi_x64") failed"
[ -z "$(installed)" ] || fail "left behind: $(installed)"
[ "$(arp_entries)" = 0 ] || fail "Add/Remove Programs still lists Quorlin"
echo "check-windows-package: passed in $((SECONDS - start)) s"
