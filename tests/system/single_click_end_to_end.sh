#!/usr/bin/env bash
# End to end: the real program in an X server, in Single with the trigger point at
# 50 %, catches a click that sox plays into the private PulseAudio server once a
# second, and holds it in the middle of the screen with the silence before it.
# Meant to run under with_private_pulse.sh --no-tone (the server) and with_xvfb.sh
# (DISPLAY).
#
# Usage: single_click_end_to_end.sh <oscilloscope binary> <checker> <png>
#
# The clicks: 2 ms of 1 kHz starting downwards at half of full scale, then
# silence to the end of the second. The script presses ] five times (trigger
# point 50 %) and N twice (Single, armed), then takes screenshots until the checker
# finds the click held (at most 20 s). The last screenshot is kept as <png>.
set -euo pipefail
program="$1"; checker="$2"; png="$3"
# shellcheck source=program_under_test.sh
source "$(dirname "$0")/program_under_test.sh"
need_tools import xdotool sox pacat

OSCILLOSCOPE_AUDIO=pulse QT_QPA_PLATFORM=xcb "$program" >"$log" 2>&1 &
program_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Oscilloscope$' | head -n 1)"
if [ -z "$window" ]; then
  alive "before its window appeared"
  echo "single_click_end_to_end.sh: no window named Oscilloscope" >&2
  exit 1
fi
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

# The clicks, as their own process group, stopped with the script.
setsid bash -c "sox -q -n -t raw -r 44100 -e signed -b 16 -c 1 - synth 0.002 sine 1000 vol -0.5 pad 0 0.998 repeat 120 2>/dev/null |
  exec pacat --playback --device=osc_null --rate=44100 --channels=1 --format=s16le --latency-msec=100" </dev/null &
clicks_pid=$!
stop_clicks() { kill -- "-$clicks_pid" 2>/dev/null || true; wait "$clicks_pid" 2>/dev/null || true; }
trap 'stop_clicks; cleanup' EXIT

xdotool key --window "$window" bracketright bracketright bracketright bracketright bracketright n n
alive "after the keys"

deadline=$((SECONDS + 20))
while :; do
  import -window root "$png"
  if result="$("$checker" "$png" 2>&1)"; then
    echo "$result"
    exit 0
  fi
  alive "while waiting for the click"
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "single_click_end_to_end.sh: no click held after 20 s: $result" >&2
    exit 1
  fi
done
