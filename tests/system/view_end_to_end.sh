#!/usr/bin/env bash
# End to end: the real program in an X server, on the virtual sound devices, loads
# a two-second WAV file of a square wave (made by sox) through the open dialog,
# shows it, pages on with the scroll bar, sets both marks with right clicks on the
# trace, presses the middle and plays it, all by mouse and keyboard. Meant to run
# under with_xvfb.sh (DISPLAY).
#
# Usage: view_end_to_end.sh <oscilloscope binary> <mark columns checker> <png prefix>
#
# The marks must stand in the columns that were clicked (<prefix>_marks.png); the
# pressed middle is in <prefix>_pressed.png.
set -euo pipefail
program="$1"; checker="$2"; prefix="$3"
for tool in import xdotool sox; do
  if ! command -v "$tool" >/dev/null; then
    echo "view_end_to_end.sh: $tool is missing (install imagemagick, xdotool and sox)" >&2
    exit 2
  fi
done

log="$(mktemp "${TMPDIR:-/tmp}/osc-program.XXXXXX")"
sound_dir="$(mktemp -d "${TMPDIR:-/tmp}/osc-view.XXXXXX")"
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; fi
  rm -f "$log"
  rm -rf "$sound_dir"
}
trap cleanup EXIT

alive() {
  if ! kill -0 "$program_pid" 2>/dev/null; then
    echo "view_end_to_end.sh: the program ended $1" >&2
    cat "$log" >&2 || true
    exit 1
  fi
}

sound="$sound_dir/square.wav"
sox -n -r 22050 -b 16 -c 1 "$sound" synth 2 square 100 vol 0.3

OSCILLOSCOPE_AUDIO=virtual OSCILLOSCOPE_VIRTUAL_SIGNAL=silence QT_QPA_PLATFORM=xcb \
  "$program" >"$log" 2>&1 &
program_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Oscilloscope$' | head -n 1)"
if [ -z "$window" ]; then
  alive "before its window appeared"
  echo "view_end_to_end.sh: no window named Oscilloscope" >&2
  exit 1
fi
sleep 1

# A click at the centre of a control, given its design place (left, top, width, height).
click() {
  xdotool mousemove --window "$window" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
}
# A right click at (x, y) inside the paint box (at 160, 8 in the window), then the
# menu item that is `downs` steps down, chosen by the keyboard.
menu_item() {
  xdotool mousemove --window "$window" $((160 + $1)) $((8 + $2)) click 3
  sleep 0.5
  for _ in $(seq 1 "$3"); do xdotool key Down; done
  xdotool key Return
  sleep 0.3
}

click 8 8 145 17     # Stop Oscilloscope: Load is enabled
sleep 0.5
click 56 288 41 17   # Load: the open dialog
sleep 1.5
xdotool type --delay 20 "$sound"
xdotool key Return
sleep 1
alive "after the load"
click 8 264 137 17   # Show recorded on Screen
sleep 0.5
xdotool mousemove --window "$window" 760 415 click 1  # the scroll bar's trough: one page on
sleep 0.5
alive "in the recorded view"

# At 5 samples per pixel the trace starts at x = 31 of the paint box: the marks are
# 100 and 369 pixels into the page.
menu_item 131 150 1   # Set Mark Begin
menu_item 400 150 2   # SetMark End
sleep 0.5
import -window "$window" "${prefix}_marks.png"
"$checker" "${prefix}_marks.png" $((8 + 150)) $((160 + 131)) $((160 + 400))

menu_item 250 100 5   # Press Middle
sleep 0.5
import -window "$window" "${prefix}_pressed.png"
"$checker" "${prefix}_pressed.png" $((8 + 150)) $((160 + 131)) $((160 + 400))

menu_item 250 100 7   # Play Middle
sleep 1.5
alive "after playing the middle"
echo "view_end_to_end.sh: marked, pressed and played the middle"
