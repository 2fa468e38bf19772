#!/usr/bin/env bash
# End to end: the real program in an X server holds a tone still with its trigger
# and reads its frequency. Meant to run under with_private_pulse.sh (which plays
# the tone) and with_xvfb.sh (DISPLAY).
#
# Usage: trigger_end_to_end.sh <oscilloscope binary> <trigger checker> <png prefix> <hertz>
#
# Presses T (rising trigger), takes two screenshots 200 ms apart
# (<prefix>_a.png, <prefix>_b.png), presses M (the readout), takes a third
# (<prefix>_readout.png) and hands the three to the checker.
set -euo pipefail
program="$1"; checker="$2"; prefix="$3"; hertz="$4"
# shellcheck source=program_under_test.sh
source "$(dirname "$0")/program_under_test.sh"
need_tools import xdotool

OSCILLOSCOPE_AUDIO=pulse QT_QPA_PLATFORM=xcb "$program" >"$log" 2>&1 &
program_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Oscilloscope$' | head -n 1)"
if [ -z "$window" ]; then
  alive "before its window appeared"
  echo "trigger_end_to_end.sh: no window named Oscilloscope" >&2
  exit 1
fi
sleep 2  # the scope runs
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

xdotool key --window "$window" t
sleep 1
alive "after T"
import -window root "${prefix}_a.png"
sleep 0.2
import -window root "${prefix}_b.png"

xdotool key --window "$window" m
sleep 1
alive "after M"
import -window root "${prefix}_readout.png"
"$checker" "${prefix}_a.png" "${prefix}_b.png" "${prefix}_readout.png" "$hertz"
