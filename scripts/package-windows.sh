#!/usr/bin/env bash
# Builds the Windows programs for 64-bit and 32-bit Windows (the windows and windows-i686 presets,
# Release, stripped) and makes their packages in build/packages, printing their paths:
#   quorlin-VERSION-x64.msi, quorlin-VERSION-x86.msi   installers (wixl, from packaging/windows/quorlin.wxs)
#   quorlin-VERSION-x64.zip, quorlin-VERSION-x86.zip   the programs alone, to run from any folder
# Each holds quorlin.exe, quorlin-cipher.exe and LICENSE.txt; the installers also the skin engine
# SkinH_EL.dll beside the program, which a program run from elsewhere writes next to itself.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/packages
rm -rf "$out"
mkdir -p "$out"

# After wixl: the database's strings in code page 936, so that the Start menu shortcut can have its
# Chinese name (in the short|long form Windows Installer takes for file names), and the upgrade rule
# taking an installed Quorlin of the same version too (wixl knows no AllowSameVersionUpgrades).
finish_installer() {
  local msi=$1 codepage
  codepage=$(mktemp -d)
  printf '\r\n\r\n936\t_ForceCodepage\r\n' >"$codepage/_ForceCodepage.idt"
  msibuild "$msi" -i "$codepage/_ForceCodepage.idt"
  rm -rf "$codepage"
  msibuild "$msi" -q "UPDATE Shortcut SET Name='QUORLIN|Quorlin 私密记事本' WHERE Shortcut='StartMenuShortcut'"
  # The rule again with attributes 513: migrate features (1), and the highest version inclusive (0x200).
  # Attributes is part of the table's key, so the row is replaced rather than updated.
  local code maximum
  code=$(msiinfo export "$msi" Upgrade | awk -F'\t' '$7 ~ /^WIX_UPGRADE_DETECTED/ { print $1 }')
  maximum=$(msiinfo export "$msi" Upgrade | awk -F'\t' '$7 ~ /^WIX_UPGRADE_DETECTED/ { print $3 }')
  msibuild "$msi" -q "DELETE FROM Upgrade WHERE ActionProperty='WIX_UPGRADE_DETECTED'"
  msibuild "$msi" -q "INSERT INTO Upgrade (UpgradeCode, VersionMax, Attributes, ActionProperty)
    VALUES ('$code', '$maximum', 513, 'WIX_UPGRADE_DETECTED')"
}

for arch in x64 x86; do
  if [ $arch = x64 ]; then
    preset=windows program_files=ProgramFiles64Folder win64=yes
  else
    preset=windows-i686 program_files=ProgramFilesFolder win64=no
  fi
  cmake --preset $preset >/dev/null
  cmake --build --preset $preset --target quorlin quorlin-cipher SkinH_EL
  build=build/$preset
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

  files=$out/$arch
  mkdir -p "$files"
  cp "$build/app/quorlin.exe" "$build/cipher/cli/quorlin-cipher.exe" "$build/skin/engine/SkinH_EL.dll" "$files/"
  cat LICENSE packaging/windows/third-party.txt | sed 's/$/\r/' >"$files/LICENSE.txt"

  msi=$out/quorlin-$version-$arch.msi
  wixl -a $arch -D Version="$version" -D ProgramFilesFolder=$program_files -D Win64=$win64 -D ProgramDir="$files" \
    -D Icon="$build/packaging/quorlin.ico" -o "$msi" packaging/windows/quorlin.wxs
  finish_installer "$msi"
  (cd "$files" && zip -q -X "../quorlin-$version-$arch.zip" quorlin.exe quorlin-cipher.exe LICENSE.txt)
  rm -rf "$files"
  echo "$PWD/$msi"
  echo "$PWD/$out/quorlin-$version-$arch.zip"
done
