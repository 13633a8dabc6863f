#!/usr/bin/env bash
# The 32-bit Windows build, the one the program was first made for, and its tests under 32-bit Wine.
# A kernel that cannot run 32-bit programs gets the build alone, and the stage says so.
source "$(dirname "$0")/common.sh"
cmake --preset windows-i686 >/dev/null
cmake --build --preset windows-i686
runs_32_bit_programs || exit 0
build_linux_cipher_tool
run_windows_tests windows-i686
