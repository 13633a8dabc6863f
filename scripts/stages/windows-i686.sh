#!/usr/bin/env bash
# The 32-bit Windows build, the one the program was first made for: that it compiles.
source "$(dirname "$0")/common.sh"
cmake --preset windows-i686 >/dev/null
cmake --build --preset windows-i686
