#!/usr/bin/env bash
# The Windows tests of both builds once more on a Chinese Windows: under LANG=zh_CN.UTF-8 Wine gives
# its programs ANSI code page 936, Chinese texts of its own and a CJK system font, as the program's
# users have it. Every suite runs, since the ones that can tell (code pages, files and names, the HTTP
# layer's ANSI calls, the runtime's boxes and dialogs, the window, the real programs) take most of the
# time anyway.
source "$(dirname "$0")/common.sh"
locale -a | grep -qx 'zh_CN.utf8' || { echo "windows-zh: the zh_CN.UTF-8 locale is missing (scripts/deps.sh makes it)"; exit 1; }
export LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8
build_linux_cipher_tool
scripts/build-windows.sh
run_windows_tests windows
cmake --preset windows-i686 >/dev/null
cmake --build --preset windows-i686
runs_32_bit_programs || exit 0
run_windows_tests windows-i686
