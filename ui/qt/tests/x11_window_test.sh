#!/usr/bin/env bash
# glyphmill as a real X11 window under Xvfb: the window appears centred, typing
# and Alt+T fill the lower box, a screenshot is saved, and Escape or Alt+X end
# the process with exit code 0.
# Usage: x11_window_test.sh GLYPHMILL_BINARY ARTIFACT_DIR
set -euo pipefail

if [ "${1:-}" != --inside ]; then
  for tool in xvfb-run xdotool import; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed (bash scripts/install-deps installs it)"
      exit 77
    fi
  done
  exec xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash "$0" --inside "$@"
fi

binary=$2
artifacts=$3
mkdir -p "$artifacts"
screen_width=1024
screen_height=768

fail() {
  echo "FAIL: $*"
  exit 1
}

# Starts the dialog and sets $pid and $window.
start_dialog() {
  "$binary" &
  pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Glyphmill$' | head -n 1) ||
    fail "no Glyphmill window appeared"
  # Without a window manager the keyboard follows the pointer.
  xdotool mousemove --window "$window" 20 20
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 0.3
}

# Waits for the dialog's process and checks that it ended with code 0.
expect_exit_zero() {
  local how=$1 status=0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    fail "$how did not end the dialog"
  fi
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$how ended the dialog with exit code $status"
  echo "ok: $how ends the dialog with exit code 0"
}

start_dialog
eval "$(xdotool getwindowgeometry --shell "$window")"
center_x=$((X + WIDTH / 2))
center_y=$((Y + HEIGHT / 2))
if [ $((center_x - screen_width / 2)) -lt -2 ] || [ $((center_x - screen_width / 2)) -gt 2 ] ||
   [ $((center_y - screen_height / 2)) -lt -2 ] || [ $((center_y - screen_height / 2)) -gt 2 ]; then
  fail "window at ${X},${Y} size ${WIDTH}x${HEIGHT} is not centred on ${screen_width}x${screen_height}"
fi
echo "ok: window ${WIDTH}x${HEIGHT} centred at ${X},${Y}"

xdotool type --delay 20 'Hello, World!'
xdotool key Return
xdotool type --delay 20 'abc'
xdotool key alt+t
sleep 0.5
import -window "$window" "$artifacts/glyphmill-x11.png"
echo "ok: screenshot in $artifacts/glyphmill-x11.png"
xdotool key Escape
expect_exit_zero "Escape"

start_dialog
xdotool key alt+x
expect_exit_zero "Alt+X"
