#!/usr/bin/env bash
# Cheap checks before anything is built: every C++ file is formatted as
# .clang-format says, the conversion core and the notation library include no
# platform header, the manual pages render cleanly, and clang-tidy with the
# project's .clang-tidy finds nothing in any source.
set -euo pipefail

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${sources[@]}"

# The core, the notation library and the document readers may use the C++
# standard library and compiler intrinsics only (the readers zlib as well),
# nothing of the platform.
platform=$(git grep -n -E '#include <(windows|winuser|unistd|fcntl|poll|pthread|dlfcn|Q[A-Za-z]+)|#include <sys/' -- core/src core/include notations/src notations/include documents/src documents/include || true)
if [ -n "$platform" ]; then
  echo "platform headers in the conversion core, the notation library or the document readers:" >&2
  echo "$platform" >&2
  exit 1
fi
# Every manual page renders without a warning from groff.
mapfile -t pages < <(git ls-files '*.[1-9]')
for page in "${pages[@]}"; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$page:" >&2
    echo "$warnings" >&2
    exit 1
  fi
done

bash scripts/tidy
echo "checks: formatting, core headers, manual pages and clang-tidy are clean"
