#!/usr/bin/env bash
# End to end: the real program in an X server records from the virtual input, saves
# the recording through the real save dialog with a typed name, and loads it back
# through the open dialog. Meant to run under with_xvfb.sh (DISPLAY).
#
# Usage: files_end_to_end.sh <oscilloscope binary> <status line checker> <png prefix>
#
# The program starts with its data directory (option P) in a fresh folder. The
# screenshots <prefix>_saved.png and <prefix>_loaded.png show the status lines; the
# file is checked with soxi (rate, bits, channels) and must load back.
set -euo pipefail
program="$1"; checker="$2"; prefix="$3"
for tool in import xdotool soxi; do
  if ! command -v "$tool" >/dev/null; then
    echo "files_end_to_end.sh: $tool is missing (install imagemagick, xdotool and sox)" >&2
    exit 2
  fi
done

log="$(mktemp "${TMPDIR:-/tmp}/osc-program.XXXXXX")"
data="$(mktemp -d "${TMPDIR:-/tmp}/osc-files.XXXXXX")"
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; fi
  rm -f "$log"
  rm -rf "$data"
}
trap cleanup EXIT

fail() {
  echo "files_end_to_end.sh: $1" >&2
  cat "$log" >&2 || true
  exit 1
}
alive() {
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended $1"
}

OSCILLOSCOPE_AUDIO=virtual OSCILLOSCOPE_VIRTUAL_SIGNAL=sine:440:0.5 QT_QPA_PLATFORM=xcb \
  "$program" P "$data" >"$log" 2>&1 &
program_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Oscilloscope$' | head -n 1)"
[ -n "$window" ] || { alive "before its window appeared"; fail "no window named Oscilloscope"; }
sleep 2  # the scope runs

# A click at the centre of a control, given its design place (left, top, width, height).
click() {
  xdotool mousemove --window "$window" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
}
record_button() { click 8 192 113 25; }
save_button() { click 8 288 41 17; }
load_button() { click 56 288 41 17; }

# Waits until a window other than the main one is visible (the file dialog), and
# types `text` into it followed by Return.
answer_dialog() {
  local dialog=""
  for _ in $(seq 1 50); do
    dialog="$(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -vx "$window" | tail -n 1 || true)"
    [ -n "$dialog" ] && break
    sleep 0.2
  done
  [ -n "$dialog" ] || fail "no file dialog appeared"
  sleep 1
  import -window root "${prefix}_$2_dialog.png"
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool type --delay 30 "$1"
  xdotool key Return
}

record_button
sleep 2
alive "while recording"
record_button  # now captioned "Stop.."
sleep 1

save_button
answer_dialog "take one.wav" save
sleep 1
alive "after the save"
saved="$data/take one.wav"
[ -f "$saved" ] || fail "no file $saved (folder holds: $(ls -A "$data"))"
import -window "$window" "${prefix}_saved.png"
"$checker" "${prefix}_saved.png" 150 600
[ "$(soxi -r "$saved")" = 22050 ] || fail "soxi gives rate $(soxi -r "$saved")"
[ "$(soxi -b "$saved")" = 16 ] || fail "soxi gives $(soxi -b "$saved") bits"
[ "$(soxi -c "$saved")" = 1 ] || fail "soxi gives $(soxi -c "$saved") channels"

load_button
answer_dialog "$saved" load
sleep 1
alive "after the load"
import -window "$window" "${prefix}_loaded.png"
"$checker" "${prefix}_loaded.png" 250 620
echo "files_end_to_end.sh: recorded, saved as $(soxi -D "$saved") s at 22050 Hz, loaded back"
