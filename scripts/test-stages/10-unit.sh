#!/usr/bin/env bash
# The native build with warnings as errors, and every CTest test in it.
set -euo pipefail
cmake --preset ci
cmake --build --preset ci -j "$GLYPHMILL_JOBS"
ctest --preset ci -j "$GLYPHMILL_JOBS"
