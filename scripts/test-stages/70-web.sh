#!/usr/bin/env bash
# The browser page: the core built as WebAssembly runs the core's own tests
# under node, the page's node tests check its box text rules and match the
# core and the notation library with the native glyphmill-cli on random
# inputs (all through ctest), and the page is driven in headless Chromium,
# opened from disk.
set -euo pipefail
export NODE_PATH=/usr/share/nodejs  # emcc's own tools need Debian's node modules

cmake --preset ci >/dev/null
cmake --build --preset ci -j "$GLYPHMILL_JOBS" --target glyphmill-cli

cmake --preset web -DGLYPHMILL_CLI="$PWD/build/ci/ui/cli/glyphmill-cli"
cmake --build --preset web -j "$GLYPHMILL_JOBS"
ctest --preset web -j "$GLYPHMILL_JOBS"

# Debian's python3, which has Debian's selenium (the first python3 on PATH may be another).
/usr/bin/python3 web/tests/page_test.py build/web/web/glyphmill.html build/web/artifacts

# The in-browser benchmark runs, at small sizes; no figure is judged here.
/usr/bin/python3 web/bench/measure.py build/web/web/glyphmill.html --mib 1 --big-mib 4 --runs 1 >/dev/null
echo "web: benchmark smoke run done"
