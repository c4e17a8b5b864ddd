#!/usr/bin/env bash
# The Python module under /usr/bin/python3 with pytest: its results and
# refusals against the real glyphmill-cli of the same build, streaming in
# pieces, threads. Uses the ci build that the unit stage made.
set -euo pipefail
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$GLYPHMILL_JOBS" --target glyphmill_python glyphmill-cli
GLYPHMILL_CLI=build/ci/ui/cli/glyphmill-cli PYTHONPATH=build/ci/python \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests
# The package imports from the build as it is, and says what it is.
help_text=$(PYTHONPATH=build/ci/python /usr/bin/python3 -c 'import glyphmill; help(glyphmill)')
grep -q 'class NotationError' <<<"$help_text"
# The benchmark runs (at 1 MiB; a smoke run, no figure is judged) and finds
# the module's results equal to the one-liners'.
PYTHONPATH=build/ci/python /usr/bin/python3 python/bench/measure.py 1 >/dev/null
echo "python: module tests and benchmark smoke run passed"
