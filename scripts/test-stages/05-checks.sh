#!/usr/bin/env bash
# Cheap checks before anything is built: every C++ file is formatted as
# .clang-format says, and the conversion core includes no platform header.
set -euo pipefail

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${sources[@]}"

# The core may use the C++ standard library and compiler intrinsics only.
platform=$(git grep -n -E '#include <(windows|winuser|unistd|fcntl|poll|pthread|dlfcn|Q[A-Za-z]+)|#include <sys/' -- core/src core/include || true)
if [ -n "$platform" ]; then
  echo "platform headers in the conversion core:" >&2
  echo "$platform" >&2
  exit 1
fi
echo "checks: formatting and core headers are clean"
