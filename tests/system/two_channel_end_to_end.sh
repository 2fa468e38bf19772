#!/usr/bin/env bash
# End to end: the real program in an X server shows two channels captured from the
# real audio server, then their XY figure. Meant to run under
# with_private_pulse.sh --no-tone and with_xvfb.sh (DISPLAY).
#
# Usage: two_channel_end_to_end.sh <oscilloscope binary> <checker> <png prefix>
#
# sox plays a stereo 1 kHz sine, channel 2 leading channel 1 by 90 degrees at the
# same level, into the stereo null sink; the program takes the stereo source
# (option D). Key 2 shows channel 2 (<prefix>_traces.png: a yellow and a cyan
# trace across the screen), key X the XY figure (<prefix>_circle.png: a circle).
set -euo pipefail
program="$1"; checker="$2"; prefix="$3"
# shellcheck source=program_under_test.sh
source "$(dirname "$0")/program_under_test.sh"
need_tools import xdotool sox pacat

tone_pid=""
stop_tone() {
  if [ -n "$tone_pid" ]; then kill -- "-$tone_pid" 2>/dev/null || true; wait "$tone_pid" 2>/dev/null || true; fi
  cleanup
}
trap stop_tone EXIT

# Left: sin; right: cos, the same sine 90 degrees ahead.
setsid bash -c "sox -q -n -t raw -r 48000 -e signed -b 16 -c 2 - synth 600 sine 1000 sine 1000 0 25 vol 0.5 |
  exec pacat --playback --device=osc_stereo_null --rate=48000 --channels=2 --format=s16le --latency-msec=100" \
  </dev/null &
tone_pid=$!

OSCILLOSCOPE_AUDIO=pulse QT_QPA_PLATFORM=xcb "$program" D Stereo R 48000 >"$log" 2>&1 &
program_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Oscilloscope$' | head -n 1)"
if [ -z "$window" ]; then
  alive "before its window appeared"
  echo "two_channel_end_to_end.sh: no window named Oscilloscope" >&2
  exit 1
fi
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 1.5

shot() {
  sleep 1.5
  alive "$1"
  import -window "$window" "${prefix}_$1.png"
}
xdotool key --window "$window" 2
shot traces
"$checker" traces "${prefix}_traces.png"
xdotool key --window "$window" x
shot circle
"$checker" circle "${prefix}_circle.png"
echo "two_channel_end_to_end.sh: two traces, then their circle"
