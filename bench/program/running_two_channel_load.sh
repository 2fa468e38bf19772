#!/usr/bin/env bash
# Processor use of the running scope with channel 2 shown beside the one-channel
# scope, in the same run: starts the program on the virtual sound backend at its
# defaults (50 frames per second, 22050 Hz) alternately with channel 2 off and on
# (through its kept setting channels/channel2, each in a settings folder of its
# own), measures each for a span, and reports each figure as a percentage of one
# core and the two-channel scope's use against the one-channel scope's.
#
# Usage: tests/system/with_xvfb.sh bench/program/running_two_channel_load.sh <oscilloscope binary> [seconds per span, default 10] [rounds, default 2]
set -euo pipefail
program="$1"
seconds="${2:-10}"
rounds="${3:-2}"
program_pid=""
folder="$(mktemp -d)"
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; fi
  rm -rf "$folder"
}
trap cleanup EXIT

for channel2 in false true; do
  mkdir -p "$folder/$channel2/oscilloscope"
  printf '[channels]\nchannel2=%s\n' "$channel2" >"$folder/$channel2/oscilloscope/oscilloscope.conf"
done

ticks="$(getconf CLK_TCK)"
# Percent of one core the program used over `seconds`, after its start-up.
measure() {
  XDG_CONFIG_HOME="$folder/$1" OSCILLOSCOPE_AUDIO=virtual QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
  program_pid=$!
  sleep 3  # start-up and first frames
  local c0 c1 t0 t1
  c0="$(awk '{print $14 + $15}' "/proc/$program_pid/stat")"
  t0="$(date +%s.%N)"
  sleep "$seconds"
  c1="$(awk '{print $14 + $15}' "/proc/$program_pid/stat")"
  t1="$(date +%s.%N)"
  kill "$program_pid"; wait "$program_pid" 2>/dev/null || true
  program_pid=""
  awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" \
      'BEGIN { printf "%.2f", 100 * (c1 - c0) / hz / (t1 - t0) }'
}

one_total=0
two_total=0
for ((round = 1; round <= rounds; ++round)); do
  one="$(measure false)"
  two="$(measure true)"
  echo "round $round: one channel $one %, two channels $two % of one core"
  one_total="$(awk -v a="$one_total" -v b="$one" 'BEGIN { print a + b }')"
  two_total="$(awk -v a="$two_total" -v b="$two" 'BEGIN { print a + b }')"
done
awk -v one="$one_total" -v two="$two_total" -v n="$rounds" 'BEGIN {
  printf "running scope: one channel %.1f %%, two channels %.1f %% of one core; two against one %.2fx\n",
         one / n, two / n, (one > 0 ? two / one : 0)
}'
