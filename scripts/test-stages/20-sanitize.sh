#!/usr/bin/env bash
# The whole unit test suite once more under AddressSanitizer and UBSan.
set -euo pipefail
cmake --preset sanitize
cmake --build --preset sanitize -j "$GLYPHMILL_JOBS"
ctest --preset sanitize -j "$GLYPHMILL_JOBS"
