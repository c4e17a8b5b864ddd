#!/usr/bin/env bash
# Builds the libFuzzer targets under ASan and UBSan and runs each for a
# bounded time, starting from the saved corpus. A crash or a failed property
# fails the stage; the input that caused it stays in build/fuzz/artifacts.
set -euo pipefail
seconds="${GLYPHMILL_FUZZ_SECONDS:-9}"

cmake --preset fuzz
cmake --build --preset fuzz -j "$GLYPHMILL_JOBS"

root="$PWD"
artifacts="$root/build/fuzz/artifacts"
work="$root/build/fuzz/work"
mkdir -p "$artifacts"
failed=0
for seeds in core/fuzz/corpus/*/ ui/cli/fuzz/corpus/*/; do
  name="$(basename "$seeds")"
  folder="${seeds%/corpus/*}"  # the fuzz target's folder, as in the build tree
  # A fresh working corpus each run, so that the saved seeds stay as they are.
  rm -rf "${work:?}/$name"
  mkdir -p "$work/$name"
  log="$work/$name.log"
  if "build/fuzz/$folder/glyphmill_fuzz_$name" -max_total_time="$seconds" -timeout=20 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$work/$name" "$seeds" >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    echo "fuzz $name: ${runs:-?} executions in ${seconds} s, no failure"
  else
    failed=1
    echo "fuzz $name: FAILED (log: $log)"
    grep -E "property failed|ERROR: |SUMMARY: " "$log" | head -5 || true
    grep -E "Test unit written to" "$log" || true
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "failing inputs are kept in $artifacts:"
  ls -l "$artifacts"
  exit 1
fi
