#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang, ASan and UBSan) and runs each for a short time
# from its seed corpus, fuzz/corpus/<target> beside its source, copied so that the runs write nothing
# into the tree. A crash, a sanitizer's report or a failed invariant fails the script; the input that
# did it is kept in build/fuzz/artifacts/. Without clang the targets are skipped, and it says so.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${QUORLIN_FUZZ_SECONDS:-15}

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found, fuzz targets skipped"
  exit 0
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"

# Runs one target from a copy of its corpus; each run takes one core, so two go at once.
run() {
  local source=${1#./}
  local name folder
  name=$(basename "$source" .cpp)
  folder=$(dirname "$(dirname "$source")")
  mkdir "$work/$name"
  cp "$folder/fuzz/corpus/$name"/* "$work/$name/"
  if "build/fuzz/$folder/$name" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix="$artifacts/$name-" "$work/$name" >"$work/$name.log" 2>&1; then
    local runs speed
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$name.log")
    echo "fuzz: $name: $runs runs, $speed a second"
  else
    tail -n 40 "$work/$name.log"
    echo "fuzz: $name FAILED"
    return 1
  fi
}
export -f run
export work artifacts seconds
find . -path ./build -prune -o -path '*/fuzz/*_fuzz.cpp' -print | sort | xargs -P 2 -I{} bash -c 'run "$1"' _ {}
