# Sourced by each stage: strict mode, the tree's root as the working folder, the Debian packages, and
# one closing line with the stage's name, time and outcome. A stage that could not run its tests here
# sets stage_note, which the closing line then gives instead of "passed".
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
stage_name=$(basename "$0" .sh)
stage_start=$SECONDS
stage_note=""
stage_end() {
  local status=$? outcome=passed
  [ -n "$stage_note" ] && outcome=$stage_note
  [ "$status" -ne 0 ] && outcome="FAILED (exit code $status)"
  echo "stage $stage_name: $((SECONDS - stage_start)) s, $outcome"
}
trap stage_end EXIT
scripts/deps.sh

# Runs the tests of a Windows build (its preset's name first, then ctest's options) with the build's
# Wine server and prefix up beforehand, so that listing and starting the test programs waits for
# nothing, and ends that server after.
run_windows_tests() {
  local preset=$1 status=0
  shift
  "build/$preset/wine-run.sh" --up
  ctest --preset "$preset" "$@" || status=$?
  "build/$preset/wine-run.sh" --down || true
  return "$status"
}

# The Linux quorlin-cipher, which the Windows builds' cross test reads files with.
build_linux_cipher_tool() {
  cmake --preset test >/dev/null
  cmake --build --preset test --target quorlin-cipher
}
