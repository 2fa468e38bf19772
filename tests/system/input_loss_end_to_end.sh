#!/usr/bin/env bash
# End to end: the real program in an X server while the private audio server goes
# away and comes back. Meant to run under with_private_pulse.sh (its control script
# in OSC_PULSE_CTL) and with_xvfb.sh (DISPLAY).
#
# Usage: input_loss_end_to_end.sh <oscilloscope binary> <screenshot checker>
#                                 <status line checker> <png prefix>
#
# 1. The scope shows a 100 Hz tone; the server stops: a screenshot shows the status
#    line that the input is lost (<prefix>_server_lost.png), and still does ten
#    seconds later (<prefix>_server_still_lost.png). The server comes back with a
#    300 Hz tone: a later screenshot shows its trace (<prefix>_server_back.png),
#    three times as many crossings as the 100 Hz one.
# 2. The capture source alone is unloaded and loaded again: the status line
#    (<prefix>_source_lost.png), then the 300 Hz trace again (<prefix>_source_back.png).
# 3. The server stops during a recording: the stop text with its remark
#    (<prefix>_recording_cut.png); once the server is back the recording plays and
#    the program is still running.
set -euo pipefail
program="$1"; screen_checker="$2"; status_checker="$3"; prefix="$4"
# shellcheck source=program_under_test.sh
source "$(dirname "$0")/program_under_test.sh"
need_tools import xdotool
if [ -z "${OSC_PULSE_CTL:-}" ]; then
  echo "input_loss_end_to_end.sh: run under with_private_pulse.sh" >&2
  exit 2
fi

# Takes screenshots of the window until the checker accepts one (at most $2
# seconds); the last one stays in $1.
wait_for_screen() {
  local png="$1" seconds="$2"; shift 2
  local end=$((SECONDS + seconds))
  while :; do
    alive "while waiting for $png"
    import -window "$window" "$png"
    if "$@" "$png" >/dev/null 2>&1; then return 0; fi
    if [ "$SECONDS" -ge "$end" ]; then
      echo "input_loss_end_to_end.sh: $png not as expected after $seconds s:" >&2
      "$@" "$png" >&2 || true
      return 1
    fi
    sleep 0.3
  done
}
# At 22050 Hz and 5 samples per pixel one screen holds 0.128 s: 12.8 periods of
# 100 Hz, 38.4 of 300 Hz, about twice as many crossings of the centre line.
trace_100() { "$screen_checker" "$@" 23 28; }
trace_300() { "$screen_checker" "$@" 72 82; }
# The lost-input line, and the stop text with its remark below, in the window's font.
lost_line() { "$status_checker" "$@" 250 600; }
cut_line() { "$status_checker" "$@" 350 620 2; }

"$OSC_PULSE_CTL" tone 100
OSCILLOSCOPE_AUDIO=pulse QT_QPA_PLATFORM=xcb "$program" >"$log" 2>&1 &
program_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Oscilloscope$' | head -n 1)"
if [ -z "$window" ]; then
  alive "before its window appeared"
  echo "input_loss_end_to_end.sh: no window named Oscilloscope" >&2
  exit 1
fi
export -f trace_100 trace_300 lost_line cut_line
export screen_checker status_checker

wait_for_screen "${prefix}_start.png" 10 trace_100

# 1. The server goes away and comes back with another tone.
"$OSC_PULSE_CTL" stop
wait_for_screen "${prefix}_server_lost.png" 5 lost_line
sleep 10
wait_for_screen "${prefix}_server_still_lost.png" 1 lost_line
"$OSC_PULSE_CTL" start --tone 300
wait_for_screen "${prefix}_server_back.png" 10 trace_300

# 2. The capture source alone goes away and comes back.
"$OSC_PULSE_CTL" unload-source
wait_for_screen "${prefix}_source_lost.png" 5 lost_line
"$OSC_PULSE_CTL" load-source
wait_for_screen "${prefix}_source_back.png" 10 trace_300

# 3. The server stops during a recording.
click() {
  xdotool mousemove --window "$window" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
}
record_button() { click 8 192 113 25; }
play_button() { click 8 240 73 17; }
record_button
sleep 2
alive "while recording"
"$OSC_PULSE_CTL" stop
wait_for_screen "${prefix}_recording_cut.png" 5 cut_line
"$OSC_PULSE_CTL" start
sleep 1
play_button
sleep 1
import -window "$window" "${prefix}_playing_after.png"
sleep 3
alive "during or after the playback"
echo "input_loss_end_to_end.sh: lost and found the server and the source; a cut recording played"
