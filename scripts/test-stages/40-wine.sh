#!/usr/bin/env bash
# glyphmill.exe cross-built with mingw-w64 and tested under Wine: its own
# prefix in the build tree, its own Xvfb display, Wine's virtual desktop as
# the window manager. Screenshots land in build/win32/artifacts/*.png.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$PWD/build/win32

cmake --preset win32
cmake --build --preset win32 -j "${GLYPHMILL_JOBS:-2}"

source scripts/wine-env.sh
wine_env_use_prefix "$build/wine-prefix"
wine_env_pin_code_page  # the round-trip test checks that it holds
trap wine_env_cleanup EXIT
wine_env_start_display
wine_env_prepare_prefix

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
