#!/usr/bin/env bash
# The native build with warnings as errors, and every CTest test in it.
set -euo pipefail
cmake --preset ci
cmake --build --preset ci -j "$GLYPHMILL_JOBS"

# Test names go into reports (JUnit among them) and must read the same in
# every build: plain printable ASCII, and no byte dump of a row that has no
# PrintTo (gtest's "N-byte object <4F-2A ...>", which holds heap addresses).
names=$(ctest --preset ci -N | sed -n 's/^ *Test *#[0-9]*: //p')
bad=$(printf '%s\n' "$names" |
  LC_ALL=C grep -n -E '[^ -~]|byte object|([0-9A-F]{2}-[0-9A-F]{2} ){2}|0x[0-9A-Fa-f]{8,}' || true)
if [ -n "$bad" ]; then
  echo "test names with bytes outside printable ASCII or a byte dump (give the row a PrintTo):" >&2
  printf '%s\n' "$bad" | LC_ALL=C cut -c1-160 | cat -v >&2
  exit 1
fi

ctest --preset ci -j "$GLYPHMILL_JOBS"
