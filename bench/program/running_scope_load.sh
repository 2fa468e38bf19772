#!/usr/bin/env bash
# Processor and memory use of the running scope: starts the program with the
# virtual sound backend at its defaults (50 frames per second, 22050 Hz), lets it
# run, and reports the processor time it used over a measured span as a percentage
# of one core, and its resident memory.
#
# Usage: tests/system/with_xvfb.sh bench/program/running_scope_load.sh <oscilloscope binary> [seconds, default 20]
set -euo pipefail
program="$1"
seconds="${2:-20}"
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

OSCILLOSCOPE_AUDIO=virtual QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
program_pid=$!
sleep 3  # start-up and first frames

ticks="$(getconf CLK_TCK)"
cpu() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
start_cpu="$(cpu)"
start_time="$(date +%s.%N)"
sleep "$seconds"
end_cpu="$(cpu)"
end_time="$(date +%s.%N)"
rss_kb="$(awk '/VmRSS/ {print $2}' "/proc/$program_pid/status")"
hwm_kb="$(awk '/VmHWM/ {print $2}' "/proc/$program_pid/status")"

awk -v c0="$start_cpu" -v c1="$end_cpu" -v t0="$start_time" -v t1="$end_time" -v hz="$ticks" \
    -v rss="$rss_kb" -v hwm="$hwm_kb" 'BEGIN {
  printf "running scope: %.1f %% of one core over %.1f s; resident %.1f MB (peak %.1f MB)\n",
         100 * (c1 - c0) / hz / (t1 - t0), t1 - t0, rss / 1024, hwm / 1024
}'
