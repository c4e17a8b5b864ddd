#!/usr/bin/env bash
# Every test once more with the portable double-extended type forced in place
# of x87 long double: the results must not depend on the platform's type.
set -euo pipefail
cmake --preset portable
cmake --build --preset portable -j "$GLYPHMILL_JOBS"
ctest --preset portable -j "$GLYPHMILL_JOBS"
