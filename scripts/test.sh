#!/usr/bin/env bash
# Installs what is missing and runs every stage of the checks in order (scripts/stages/NAME.sh, each
# of which also runs alone and prints its own time): the sources' format, the Linux tests under
# AddressSanitizer and UBSan, the Debian package, the Windows builds' tests under Wine (64-bit, then
# 32-bit under 32-bit Wine, then both on a Chinese Windows), and the fuzz targets. It stops at the
# first stage that fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
start=$SECONDS
for stage in format linux package windows windows-i686 windows-zh fuzz; do
  scripts/stages/$stage.sh
done
echo "all stages: $((SECONDS - start)) s"
