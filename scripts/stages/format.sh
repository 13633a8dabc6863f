#!/usr/bin/env bash
# The sources are as clang-format writes them.
source "$(dirname "$0")/common.sh"
scripts/check-format.sh
