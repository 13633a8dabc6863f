#!/usr/bin/env bash
# The Windows packages: both builds' installers and zips made (reusing the windows and windows-i686
# builds), then checked under Wine: install, the installed program, one build over the other, uninstall.
# A kernel that cannot run 32-bit programs gets the packages made but not checked, and the stage says so.
source "$(dirname "$0")/common.sh"
scripts/package-windows.sh
runs_32_bit_programs || exit 0
scripts/check-windows-package.sh
