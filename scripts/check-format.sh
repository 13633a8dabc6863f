#!/usr/bin/env bash
# Fails when a C++ source of the tree is not as clang-format (.clang-format) writes it; lists the places.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
