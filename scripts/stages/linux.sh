#!/usr/bin/env bash
# Every Linux test, built with AddressSanitizer and UndefinedBehaviorSanitizer (the test preset).
source "$(dirname "$0")/common.sh"
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test
