#!/usr/bin/env bash
# Builds the Windows programs (x86-64, cross-compiled with mingw-w64) and their tests, and prints the
# programs' paths last. They need no DLL on Windows. ctest --preset windows runs the tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset windows >/dev/null
cmake --build --preset windows
for program in build/windows/cipher/cli/quorlin-cipher.exe build/windows/app/quorlin.exe; do
  if [ -f "$program" ]; then echo "$PWD/$program"; fi
done
