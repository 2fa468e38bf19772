#!/usr/bin/env bash
# End to end: the real program in an X server loads a 24-bit stereo FLAC file made by
# sox through the real open dialog, answers the channel question with its default
# (channel 1) and shows the recording. Meant to run under with_xvfb.sh (DISPLAY).
#
# Usage: sound_files_end_to_end.sh <oscilloscope binary> <status line checker>
#                                  <screenshot checker> <png prefix>
#
# Channel 1 holds 100 Hz, channel 2 1500 Hz: the shown trace must cross the centre
# line as 100 Hz does. Screenshots: <prefix>_question.png (the channel question),
# <prefix>_loaded.png (the status line) and <prefix>_shown.png (the recording).
set -euo pipefail
program="$1"; status_checker="$2"; screen_checker="$3"; prefix="$4"
for tool in import xdotool sox; do
  if ! command -v "$tool" >/dev/null; then
    echo "sound_files_end_to_end.sh: $tool is missing (install imagemagick, xdotool and sox)" >&2
    exit 2
  fi
done

log="$(mktemp "${TMPDIR:-/tmp}/osc-program.XXXXXX")"
data="$(mktemp -d "${TMPDIR:-/tmp}/osf.XXXXXX")"
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; fi
  rm -f "$log"
  rm -rf "$data"
}
trap cleanup EXIT

fail() {
  echo "sound_files_end_to_end.sh: $1" >&2
  cat "$log" >&2 || true
  exit 1
}
alive() {
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended $1"
}

sound="$data/t.flac"
sox -n -r 48000 -b 24 -c 2 "$sound" synth 2 sine 100 sine 1500 vol 0.6

OSCILLOSCOPE_AUDIO=virtual OSCILLOSCOPE_VIRTUAL_SIGNAL=silence QT_QPA_PLATFORM=xcb \
  "$program" P "$data" >"$log" 2>&1 &
program_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Oscilloscope$' | head -n 1)"
[ -n "$window" ] || { alive "before its window appeared"; fail "no window named Oscilloscope"; }
sleep 1

# A click at the centre of a control, given its design place (left, top, width, height).
click() {
  xdotool mousemove --window "$window" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
}
# The window in front other than the main one, once one is visible.
other_window() {
  local found=""
  for _ in $(seq 1 50); do
    found="$(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -vx "$window" | tail -n 1 || true)"
    [ -n "$found" ] && break
    sleep 0.2
  done
  [ -n "$found" ] || fail "no $1 appeared"
  sleep 1
  xdotool windowfocus --sync "$found" 2>/dev/null || true
}

click 8 8 145 17     # Stop Oscilloscope: Load is enabled
sleep 0.5
click 56 288 41 17   # Load: the open dialog
other_window "open dialog"
xdotool type --delay 30 "$sound"
xdotool key Return
sleep 1
other_window "channel question"
import -window root "${prefix}_question.png"
xdotool key Return   # the default answer: channel 1
sleep 1
alive "after the load"
import -window "$window" "${prefix}_loaded.png"
# The status line and, below it, "from 24-bit stereo FLAC, channel 1".
"$status_checker" "${prefix}_loaded.png" 300 520 2

click 8 264 137 17   # Show recorded on Screen
sleep 1
alive "in the recorded view"
import -window "$window" "${prefix}_shown.png"
# 100 Hz over the screen's 2810 samples at 48000 Hz (5 samples per pixel): about 12
# crossings; channel 2 would give about 175.
"$screen_checker" "${prefix}_shown.png" 8 16
echo "sound_files_end_to_end.sh: loaded a 24-bit stereo FLAC as channel 1 and showed it"
