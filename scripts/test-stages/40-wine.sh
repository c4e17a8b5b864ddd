#!/usr/bin/env bash
# glyphmill.exe cross-built with mingw-w64 and tested under Wine: its own
# prefix in the build tree, its own Xvfb display, Wine's virtual desktop as
# the window manager. Screenshots land in build/win32/artifacts/*.png.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build/win32

cmake --preset win32
cmake --build --preset win32 -j "${GLYPHMILL_JOBS:-2}"

export WINEPREFIX=$build/wine-prefix
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no prompt to install Mono or Gecko
# The C locale gives Wine's en-US defaults: ANSI code page 1252, whatever
# locale the caller runs in. The round-trip test checks that it holds.
export LC_ALL=C
unset LANG LANGUAGE

xvfb_pid=""
cleanup() {
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

display_file=$build/xvfb-display
rm -f "$display_file"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"

timeout 30 wineserver -k >/dev/null 2>&1 || true  # a server left by an interrupted run
if [ ! -f "$WINEPREFIX/.glyphmill-ready" ]; then
  echo "creating the Wine prefix (first run only)"
  rm -rf "$WINEPREFIX"
  timeout 600 wineboot --init
  # Wine's own windows manager, so that captions, the close box, the system
  # menu and Alt+F4 work without an X window manager.
  timeout 60 wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null
  timeout 60 wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null
  timeout 60 wineserver -w
  touch "$WINEPREFIX/.glyphmill-ready"
fi
# Debian's fonts-wine (MS Sans Serif, Marlett for the caption buttons) is
# found by Wine only inside the prefix.
cp -u /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"

artifacts=$build/artifacts
rm -rf "$artifacts"
mkdir -p "$artifacts"
# One test at a time: they share the display, the foreground and the input.
status=0
timeout 900 ctest --test-dir "$build/ui/win32" --output-on-failure --timeout 600 -j 1 || status=$?

for bmp in "$artifacts"/*.bmp; do
  [ -e "$bmp" ] || continue
  convert "$bmp" "${bmp%.bmp}.png" && rm "$bmp"
done
echo "screenshots: $(ls "$artifacts" | tr '\n' ' ')"
exit "$status"
