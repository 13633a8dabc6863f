#!/usr/bin/env bash
# The 32-bit Windows build, the one the program was first made for, and its tests under 32-bit Wine.
# A kernel that cannot run 32-bit programs gets the build alone, and the stage says so.
source "$(dirname "$0")/common.sh"
cmake --preset windows-i686 >/dev/null
cmake --build --preset windows-i686
status=0
message=$(/usr/lib/wine/wine --version 2>&1) || status=$?
if [ "$status" -eq 126 ]; then
  stage_note="built, tests NOT run: this kernel cannot run 32-bit programs ($message)"
  echo "windows-i686: this kernel cannot run 32-bit programs, so the 32-bit tests did not run"
  exit 0
fi
build_linux_cipher_tool
run_windows_tests windows-i686
