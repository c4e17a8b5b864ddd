#!/usr/bin/env bash
# Manual check, not part of the test run: streams 4 GiB through
# glyphmill-cli encode and then decode, measures each process's peak memory
# with /usr/bin/time -v, and compares the decoded stream with the original.
# Usage: bash ui/cli/tests/stream_4gib.sh [path/to/glyphmill-cli]
# Needs 4 GiB of temporary disk space (TMPDIR), and a few minutes.
set -euo pipefail
cli="${1:-build/release/ui/cli/glyphmill-cli}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# 64 MiB of varied text without bytes below 9 (which come back as 9), sent
# 64 times: 4 GiB.
python3 - "$work/block" <<'PY'
import random, sys
random.seed(4)
data = bytes(random.randrange(9, 256) for _ in range(1 << 20))
with open(sys.argv[1], "wb") as f:
    for i in range(64):
        f.write(data[i:] + data[:i])
PY
stream() { for _ in $(seq 64); do cat "$work/block"; done; }
stream >"$work/input"
sha256sum <"$work/input" >"$work/original.sum"

# Encode reads the 4 GiB as a FILE argument, decode reads its notation from
# a pipe; nothing of either is kept except a checksum.
/usr/bin/time -v -o "$work/encode.time" "$cli" encode "$work/input" \
  | tee >(wc -c >"$work/notation.bytes") \
  | /usr/bin/time -v -o "$work/decode.time" "$cli" decode \
  | sha256sum >"$work/decoded.sum"

report() {
  printf '%-22s peak RSS %6s KiB, %s s elapsed\n' "$1" \
    "$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$2")" \
    "$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$2")"
}
sleep 1  # let the byte count's subshell finish
echo "input: $(($(stat -c %s "$work/input") / 1048576)) MiB; notation: $(($(cat "$work/notation.bytes") / 1048576)) MiB"
report "encode (FILE input)" "$work/encode.time"
report "decode (pipe input)" "$work/decode.time"
if cmp -s "$work/decoded.sum" "$work/original.sum"; then
  echo "decoded stream identical to the original ($(cut -c1-16 "$work/original.sum"))"
else
  echo "MISMATCH: decoded $(cat "$work/decoded.sum"), original $(cat "$work/original.sum")"
  exit 1
fi
