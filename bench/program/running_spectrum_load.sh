#!/usr/bin/env bash
# Processor use of the running spectrum view beside the running scope, in one run:
# starts the program with the virtual sound backend at its defaults (50 frames per
# second, 22050 Hz), measures the scope, presses V and measures the spectrum view
# (8,192 points, Hann), and reports both as a percentage of one core and their ratio.
#
# Usage: tests/system/with_xvfb.sh bench/program/running_spectrum_load.sh <oscilloscope binary> [seconds, default 20]
set -euo pipefail
program="$1"
seconds="${2:-20}"
for tool in xdotool awk; do
  command -v "$tool" >/dev/null || { echo "running_spectrum_load.sh: $tool is missing" >&2; exit 2; }
done
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

OSCILLOSCOPE_AUDIO=virtual QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
program_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Oscilloscope$' | head -n 1)"
[ -n "$window" ] || { echo "running_spectrum_load.sh: no window" >&2; exit 1; }
sleep 3  # start-up and first frames

ticks="$(getconf CLK_TCK)"
cpu() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
# Prints the share of one core used over `seconds`, in %.
measure() {
  local c0 c1 t0 t1
  c0="$(cpu)"; t0="$(date +%s.%N)"
  sleep "$seconds"
  c1="$(cpu)"; t1="$(date +%s.%N)"
  awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" \
      'BEGIN { printf "%.2f", 100 * (c1 - c0) / hz / (t1 - t0) }'
}
scope="$(measure)"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --window "$window" v
sleep 2  # the spectrum's plans and first frames
spectrum="$(measure)"
awk -v s="$scope" -v a="$spectrum" -v t="$seconds" 'BEGIN {
  printf "running scope: %.1f %% of one core; running spectrum view: %.1f %% (%.2fx), %s s each\n",
         s, a, (s > 0 ? a / s : 0), t
}'
