#!/usr/bin/env bash
# glyphmill as a real X11 window under Xvfb: the window appears centred; typing
# and Alt+T fill the lower box with the notation of what was typed, read back
# through the X11 clipboard; every byte 9..255 of Windows-1252 goes through
# the clipboard both ways as itself (copy from the upper box after a decode,
# paste into it before an encode); screenshots are saved; Escape and Alt+X end
# the process with exit code 0; an unknown code page is refused in a message
# box as well as on standard error, with exit code 2.
# Usage: x11_window_test.sh GLYPHMILL_BINARY ARTIFACT_DIR
set -euo pipefail

if [ "${1:-}" != --inside ]; then
  for tool in xvfb-run xdotool import xclip python3; do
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

# Points of the two boxes, inside the window, to click them into focus.
upper_box_x=100 upper_box_y=40
lower_box_x=100 lower_box_y=110

click_box() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
}

# Copies the whole text of the box at $1 $2 with Ctrl+A Ctrl+C until the
# clipboard holds the file $3 (a conversion may still be running), or fails.
expect_box_copies_as() {
  local x=$1 y=$2 expected=$3 what=$4
  click_box "$x" "$y"
  for _ in $(seq 40); do
    xdotool key ctrl+a ctrl+c
    sleep 0.25
    if xclip -o -selection clipboard 2>/dev/null | cmp -s - "$expected"; then
      echo "ok: $what"
      return 0
    fi
  done
  xclip -o -selection clipboard 2>/dev/null | head -c 300 | od -c | head -n 8
  fail "$what: the clipboard never held the expected text"
}

# Waits for the process $pid and checks that it ended with code $2.
expect_exit_code() {
  local how=$1 expected=$2 status=0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    fail "$how did not end the process"
  fi
  wait "$pid" || status=$?
  [ "$status" -eq "$expected" ] || fail "$how ended the process with exit code $status"
}

expect_exit_zero() {
  expect_exit_code "$1" 0
  echo "ok: $1 ends the dialog with exit code 0"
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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

xdotool type --delay 20 'Hello, World!'
xdotool key Return
xdotool type --delay 20 'abc'
xdotool key alt+t
printf 'CHR$(72, 101, 108, 108, 111, 44, 32, 87, 111, 114, 108, 100, 33, 13, 10, 97, 98, 99)' \
  >"$work/typed.notation"
expect_box_copies_as $lower_box_x $lower_box_y "$work/typed.notation" \
  "Alt+T fills the lower box with the notation of the typed text"
import -window "$window" "$artifacts/glyphmill-x11.png"
echo "ok: screenshot in $artifacts/glyphmill-x11.png"

# Every byte 9..255 and the UTF-8 text it stands for in Windows-1252 (its five
# unassigned bytes as U+0081 and the like), worked out apart from the program.
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
codes = range(9, 256)
with open(work + "/all.notation", "w") as f:
    f.write("CHR$(" + ", ".join(str(b) for b in codes) + ")")
text = "".join(bytes([b]).decode("cp1252") if b not in (0x81, 0x8D, 0x8F, 0x90, 0x9D)
               else chr(b) for b in codes)
with open(work + "/all.text", "wb") as f:
    f.write(text.encode("utf-8"))
PY

# Decode, then copy the upper box: the clipboard holds the text of the bytes.
xclip -i -selection clipboard "$work/all.notation"
click_box $lower_box_x $lower_box_y
xdotool key ctrl+a ctrl+v alt+c
expect_box_copies_as $upper_box_x $upper_box_y "$work/all.text" \
  "copy gives every byte 9..255 as itself"

# Paste that text into the emptied upper box, then encode.
xclip -i -selection clipboard "$work/all.text"
click_box $upper_box_x $upper_box_y
xdotool key ctrl+a Delete ctrl+v alt+t
expect_box_copies_as $lower_box_x $lower_box_y "$work/all.notation" \
  "paste gives every byte 9..255 back as itself"

# The markers as a user sees them: a lone CR, a lone LF, escape, delete, an
# unassigned byte and a no-break space between letters.
xclip -i -selection clipboard <<<'CHR$(65, 13, 66, 10, 67, 27, 68, 127, 69, 129, 70, 160, 71, 9, 72)'
click_box $lower_box_x $lower_box_y
xdotool key ctrl+a ctrl+v alt+c
sleep 0.5
import -window "$window" "$artifacts/glyphmill-x11-markers.png"
echo "ok: screenshot in $artifacts/glyphmill-x11-markers.png"
xdotool key Escape
expect_exit_zero "Escape"

start_dialog
xdotool key alt+x
expect_exit_zero "Alt+X"

# A refusal in a message box (the window of that title that is not the
# dialog's size), and the same line on standard error.
"$binary" --codepage NOPE-42 2>"$work/refusal.err" &
pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Glyphmill$' | head -n 1) ||
  fail "no message box appeared for an unknown code page"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "${WIDTH}x${HEIGHT}" != 383x153 ] || fail "the dialog opened for an unknown code page"
import -window "$window" "$artifacts/glyphmill-x11-refusal.png"
xdotool mousemove --window "$window" 20 20
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key Return
expect_exit_code "Return in the refusal's message box" 2
grep -qx "glyphmill: unknown code page 'NOPE-42'.*" "$work/refusal.err" ||
  fail "no refusal on standard error: $(cat "$work/refusal.err")"
echo "ok: an unknown code page is refused in a message box, exit code 2"
