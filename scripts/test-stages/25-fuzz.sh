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

# fuzz SEEDS LABEL SECONDS: the target of the saved seeds folder SEEDS, in a
# fresh working corpus (so that the saved seeds stay as they are).
fuzz() {
  local seeds="$1" label="$2" time="$3"
  local name folder corpus="$work/$label" log="$work/$label.log" runs
  name="$(basename "$seeds")"
  folder="${seeds%/corpus/*}"  # the fuzz target's folder, as in the build tree
  rm -rf "${corpus:?}"
  mkdir -p "$corpus"
  if "build/fuzz/$folder/glyphmill_fuzz_$name" -max_total_time="$time" -timeout=20 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$label-" "$corpus" "$seeds" >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    echo "fuzz $label: ${runs:-?} executions in ${time} s, no failure"
  else
    failed=1
    echo "fuzz $label: FAILED (log: $log)"
    grep -E "property failed|ERROR: |SUMMARY: " "$log" | head -5 || true
    grep -E "Test unit written to" "$log" || true
  fi
}

for seeds in core/fuzz/corpus/*/ notations/fuzz/corpus/*/ ui/cli/fuzz/corpus/*/ documents/fuzz/corpus/*/; do
  fuzz "${seeds%/}" "$(basename "$seeds")" "$seconds"
done
# The decoder's fast path and the streaming encoder and decoder once more at
# each lower vector level (the runs above use the best this processor has),
# briefly.
for level in portable sse2 ssse3; do
  for target in fast_path streaming; do
    GLYPHMILL_SIMD="$level" fuzz "core/fuzz/corpus/$target" "$target-$level" \
      "${GLYPHMILL_FUZZ_LEVEL_SECONDS:-3}"
  done
done
if [ "$failed" -ne 0 ]; then
  echo "failing inputs are kept in $artifacts:"
  ls -l "$artifacts"
  exit 1
fi
