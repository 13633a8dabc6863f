#!/usr/bin/env bash
# The 64-bit Windows build (mingw-w64) and its tests under Wine.
source "$(dirname "$0")/common.sh"
build_linux_cipher_tool
scripts/build-windows.sh
run_windows_tests windows
