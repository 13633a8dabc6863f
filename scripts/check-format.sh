#!/usr/bin/env bash
# Fails when a C++ source of the tree is not as clang-format (.clang-format) writes it; lists the places.
set -euo pipefail
cd "$(dirname "$0")/.."
find . -path ./build -prune -o -path './build-*' -prune -o -path ./.git -prune -o \
  \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror
