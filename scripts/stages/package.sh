#!/usr/bin/env bash
# The Debian package, made from a release build of the installed programs only, and checked.
source "$(dirname "$0")/common.sh"
scripts/package.sh
packaging/tests/package_test.sh build/release/quorlin_*.deb
