#!/usr/bin/env bash
# `cmake --install` puts the programs, the desktop entry, its icon, the
# manual pages (compressed), the shell completions, the AppStream metainfo
# and the package's documents where a Linux system looks for them.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
icon=share/icons/hicolor/scalable/apps/glyphmill.svg
for file in bin/glyphmill bin/glyphmill-cli share/applications/glyphmill.desktop "$icon" \
            share/man/man1/glyphmill.1.gz share/man/man1/glyphmill-cli.1.gz \
            share/bash-completion/completions/glyphmill-cli share/zsh/vendor-completions/_glyphmill-cli \
            share/fish/vendor_completions.d/glyphmill-cli.fish \
            share/metainfo/org.glyphmill.glyphmill.metainfo.xml share/doc/glyphmill/copyright \
            share/doc/glyphmill/changelog.gz share/doc/glyphmill/changelog.Debian.gz; do
  [ -e "$prefix/$file" ] || { echo "FAIL: $file was not installed"; exit 1; }
  echo "ok: $file"
done
[ -x "$prefix/bin/glyphmill" ] && [ -x "$prefix/bin/glyphmill-cli" ] || { echo "FAIL: programs not executable"; exit 1; }
grep -qx 'Exec=glyphmill' "$prefix/share/applications/glyphmill.desktop" || { echo "FAIL: desktop entry runs something else"; exit 1; }
grep -qx 'Icon=glyphmill' "$prefix/share/applications/glyphmill.desktop" || { echo "FAIL: desktop entry shows another icon"; exit 1; }
if command -v rsvg-convert >/dev/null; then
  rsvg-convert -w 48 -h 48 "$prefix/$icon" -o "$prefix/icon.png" || { echo "FAIL: the icon does not render"; exit 1; }
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/glyphmill.desktop"
fi
if command -v man >/dev/null; then
  for page in glyphmill glyphmill-cli; do
    MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null | grep . &&
      { echo "FAIL: manual page $page.1.gz has warnings"; exit 1; }
  done
fi
echo "ok: installed layout"
