#!/usr/bin/env bash
# `cmake --install` puts the programs, the desktop entry and the manual page
# where a Linux system looks for them.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/glyphmill bin/glyphmill-cli share/applications/glyphmill.desktop share/man/man1/glyphmill-cli.1; do
  [ -e "$prefix/$file" ] || { echo "FAIL: $file was not installed"; exit 1; }
  echo "ok: $file"
done
[ -x "$prefix/bin/glyphmill" ] && [ -x "$prefix/bin/glyphmill-cli" ] || { echo "FAIL: programs not executable"; exit 1; }
grep -qx 'Exec=glyphmill' "$prefix/share/applications/glyphmill.desktop" || { echo "FAIL: desktop entry runs something else"; exit 1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/glyphmill.desktop"
fi
if command -v man >/dev/null; then
  MANWIDTH=80 man -l "$prefix/share/man/man1/glyphmill-cli.1" 2>&1 >/dev/null | grep . && { echo "FAIL: manual page warnings"; exit 1; }
fi
echo "ok: installed layout"
