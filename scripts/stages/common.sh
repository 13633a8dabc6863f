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

# Whether this kernel runs 32-bit programs, tried with 32-bit Wine's loader. When it cannot, says so in
# one line and puts it in the stage's closing line.
runs_32_bit_programs() {
  local status=0 message
  message=$(/usr/lib/wine/wine --version 2>&1) || status=$?
  [ "$status" -ne 126 ] && return 0
  echo "$stage_name: this kernel cannot run 32-bit programs ($message), so the 32-bit Windows tests did not run"
  stage_note="32-bit Windows tests NOT run: this kernel cannot run 32-bit programs"
  return 1
}
