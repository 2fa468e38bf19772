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
for tool in import xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "trigger_end_to_end.sh: $tool is missing (install imagemagick and xdotool)" >&2
    exit 2
  fi
done

log="$(mktemp "${TMPDIR:-/tmp}/osc-program.XXXXXX")"
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; fi
  rm -f "$log"
}
trap cleanup EXIT

alive() {
  if ! kill -0 "$program_pid" 2>/dev/null; then
    echo "trigger_end_to_end.sh: the program ended $1" >&2
    cat "$log" >&2 || true
    exit 1
  fi
}

OSCILLOSCOPE_AUDIO=qt QT_QPA_PLATFORM=xcb "$program" >"$log" 2>&1 &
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
