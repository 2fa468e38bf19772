#!/usr/bin/env bash
# Processor use of the running scope on the real sound backend at its heaviest
# reading: one sample per pixel and 100 frames per second. Starts the program
# against the audio server in the environment (run it under with_private_pulse.sh
# and with_xvfb.sh), moves the frames-per-second bar to its end and the
# samples-per-pixel bar to its start with the keyboard, lets it run, and reports
# the processor time it used over a measured span as a percentage of one core.
#
# Usage: tests/system/with_private_pulse.sh -- tests/system/with_xvfb.sh \
#          bench/audio/running_scope_capture_load.sh <oscilloscope binary> [seconds, default 20] [screenshot.png]
# Needs xdotool (and imagemagick for the screenshot).
set -euo pipefail
program="$1"
seconds="${2:-20}"
screenshot="${3:-}"
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

OSCILLOSCOPE_AUDIO=pulse QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
program_pid=$!
window=""
for _ in $(seq 1 100); do
  window="$(xdotool search --onlyvisible --pid "$program_pid" --name Oscilloscope 2>/dev/null | head -1 || true)"
  if [ -n "$window" ]; then break; fi
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "running_scope_capture_load.sh: no window" >&2
  exit 1
fi
sleep 2
xdotool windowfocus --sync "$window"
# The frames-per-second bar has the focus at start; the samples-per-pixel bar is
# the control before it in the tab order.
xdotool key --window "$window" End
xdotool key --window "$window" shift+Tab Home
sleep 2
if [ -n "$screenshot" ]; then import -window root "$screenshot"; fi

ticks="$(getconf CLK_TCK)"
cpu() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
start_cpu="$(cpu)"
start_time="$(date +%s.%N)"
sleep "$seconds"
end_cpu="$(cpu)"
end_time="$(date +%s.%N)"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v c0="$start_cpu" -v c1="$end_cpu" -v t0="$start_time" -v t1="$end_time" -v hz="$ticks" 'BEGIN {
  printf "running scope, 1 sample per pixel, 100 frames per second: %.1f %% of one core over %.1f s\n",
         100 * (c1 - c0) / hz / (t1 - t0), t1 - t0
}'
