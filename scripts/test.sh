#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# makes and checks the Debian package from a release build of the installed programs only, and runs
# every test; then builds the Windows programs and runs their tests under Wine (the cross test there
# uses the Linux build's quorlin-cipher), and compiles the 32-bit Windows build as a check.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/check-format.sh
cmake --preset test >/dev/null
cmake --build --preset test
scripts/package.sh
packaging/tests/package_test.sh build/release/quorlin_*.deb
ctest --preset test
scripts/build-windows.sh
ctest --preset windows
cmake --preset windows-i686 >/dev/null
cmake --build --preset windows-i686
scripts/fuzz.sh
