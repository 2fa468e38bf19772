#!/usr/bin/env bash
# End to end: the real program in an X server records from the real audio server,
# stops and plays the recording, driven by mouse clicks on its buttons. Meant to run
# under with_private_pulse.sh (which plays the tone) and with_xvfb.sh (DISPLAY).
#
# Usage: record_end_to_end.sh <oscilloscope binary> <status line checker> <png prefix>
#
# Clicks Record, waits, clicks "Stop..", takes a screenshot of the window with the
# stop text (<prefix>_stopped.png) and checks it, clicks Play, takes another
# (<prefix>_playing.png) and checks that the program is still running when the
# playback has ended.
set -euo pipefail
program="$1"; checker="$2"; prefix="$3"
# shellcheck source=program_under_test.sh
source "$(dirname "$0")/program_under_test.sh"
need_tools import xdotool

OSCILLOSCOPE_AUDIO=pulse QT_QPA_PLATFORM=xcb "$program" >"$log" 2>&1 &
program_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Oscilloscope$' | head -n 1)"
if [ -z "$window" ]; then
  alive "before its window appeared"
  echo "record_end_to_end.sh: no window named Oscilloscope" >&2
  exit 1
fi
sleep 2  # the scope runs

# A click at the centre of a control, given its design place (left, top, width, height).
click() {
  xdotool mousemove --window "$window" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
}
record_button() { click 8 192 113 25; }
play_button() { click 8 240 73 17; }

record_button
sleep 3
alive "while recording"
record_button  # now captioned "Stop.."
sleep 1
alive "at the stop"
import -window "$window" "${prefix}_stopped.png"
# "Stopped. Press "PLAY" to hear 264xxx bytes. (3.xx seconds)" in the window's font.
"$checker" "${prefix}_stopped.png" 200 450

play_button
sleep 1
import -window "$window" "${prefix}_playing.png"
sleep 4  # past the end of the playback
alive "during or after the playback"
echo "record_end_to_end.sh: recorded, stopped and played"
