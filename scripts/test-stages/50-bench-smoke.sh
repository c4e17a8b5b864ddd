#!/usr/bin/env bash
# The benchmarks build and run: every core benchmark once at its small sizes,
# and the inputs that core/bench/compare uses are written and converted.
# A smoke run only; no figure is judged here.
set -euo pipefail
cmake --preset ci >/dev/null
# One benchmark target a line, so that adding one touches one line.
cmake --build --preset ci -j "$GLYPHMILL_JOBS" --target \
  glyphmill_bench \
  glyphmill_memory_probe \
  glyphmill_portable_real_bench \
  glyphmill_hostile_input_bench \
  glyphmill_qt_dialog_bench \
  glyphmill_call_cost_bench \
  glyphmill_notation_bench \
  glyphmill_scan_bench \
  glyphmill_document_bench \
  glyphmill_notation_stream
bench=build/ci/core/bench/glyphmill_bench
probe=build/ci/core/bench/glyphmill_memory_probe

"$bench" --benchmark_filter='/(4096|32768)$' --benchmark_min_time=0.01
build/ci/core/bench/glyphmill_portable_real_bench --benchmark_min_time=0.01
build/ci/core/bench/glyphmill_hostile_input_bench --benchmark_filter='/(4096|16384)$' --benchmark_min_time=0.01
build/ci/core/bench/glyphmill_call_cost_bench --benchmark_min_time=0.01

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$bench" --dump-data="$data" --dump-size=4096
read -r in_size out_size < <("$probe" encode "$data/random.bin")
[ "$in_size" -eq 4096 ] && [ "$out_size" -eq "$(stat -c %s "$data/notation.txt")" ]
read -r in_size out_size < <("$probe" decode "$data/notation.txt")
[ "$out_size" -eq 4096 ]
"$probe" decode "$data/hostile.txt" >/dev/null
# The Linux dialog's bench over 1 MiB: fails when the text does not come back.
QT_QPA_PLATFORM=offscreen build/ci/ui/qt/glyphmill_qt_dialog_bench 1
# The notation benchmarks at their small size, and every notation through the
# streaming tool and back, as notations/bench/compare runs it.
build/ci/notations/bench/glyphmill_notation_bench --benchmark_filter='/4096$' --benchmark_min_time=0.01
build/ci/notations/bench/glyphmill_scan_bench --benchmark_filter='/65536$' --benchmark_min_time=0.01
build/ci/documents/bench/glyphmill_document_bench --benchmark_min_time=0.01
stream=build/ci/notations/bench/glyphmill_notation_stream
head -c 65536 "$data/random.bin" | tr -d '\000-\010' > "$data/text.bin"
for notation in chr$ basic vb python c csharp sql sql-pipes decimal hex; do
  "$stream" encode "$notation" "$data/text.bin" "$data/written"
  "$stream" decode "$notation" "$data/written" "$data/back"
  cmp -s "$data/text.bin" "$data/back"
done
"$stream" scan "$data/written" >/dev/null
echo "bench smoke: benchmarks ran, inputs written and converted"
