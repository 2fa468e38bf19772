#!/usr/bin/env bash
# Soak of the live scope while the audio server goes away and comes back: runs the
# program at 190,000 Hz against the private PulseAudio server, restarts the server
# every few minutes, and reports the program's resident memory at the start and
# the end and how often its capture came back. A recovery counts when, after a
# restart, the program records from the server again (its record stream is listed
# by the server) within 15 s. The server stays away for the seconds of the list
# given (comma-separated, used in turn; default 1).
#
# Usage: tests/system/with_private_pulse.sh --tone 1000 -- tests/system/with_xvfb.sh \
#          bench/audio/input_loss_soak.sh <oscilloscope binary> [seconds, default 3600] \
#          [restart every N seconds, default 300] [screenshot.png at the end] \
#          [seconds away, e.g. 1,10]
# Needs pactl (the server's control script comes from with_private_pulse.sh) and,
# for the screenshot, imagemagick.
set -euo pipefail
program="$1"
total="${2:-3600}"
every="${3:-300}"
screenshot="${4:-}"
IFS=, read -r -a aways <<<"${5:-1}"
if [ -z "${OSC_PULSE_CTL:-}" ]; then
  echo "input_loss_soak.sh: run under with_private_pulse.sh" >&2
  exit 2
fi
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$program_pid/status"; }
recording() { pactl list short source-outputs 2>/dev/null | grep -q protocol-native; }
alive() {
  if ! kill -0 "$program_pid" 2>/dev/null; then
    echo "input_loss_soak.sh: the program ended $1" >&2
    exit 1
  fi
}

OSCILLOSCOPE_AUDIO=pulse QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}" "$program" R 190000 >/dev/null 2>&1 &
program_pid=$!
sleep 30  # started and settled
alive "at the start"
recording || { echo "input_loss_soak.sh: the program does not record at the start" >&2; exit 1; }
start_rss="$(rss_kib)"
echo "start: RSS ${start_rss} KiB"

restarts=0
recoveries=0
began=$SECONDS
while [ $((SECONDS - began + every)) -le "$total" ]; do
  sleep "$every"
  alive "before restart $((restarts + 1))"
  away="${aways[$((restarts % ${#aways[@]}))]}"
  "$OSC_PULSE_CTL" stop
  sleep "$away"
  "$OSC_PULSE_CTL" start --tone 1000
  restarts=$((restarts + 1))
  back=""
  for tenth in $(seq 1 150); do
    if recording; then back="$tenth"; break; fi
    sleep 0.1
  done
  alive "after restart $restarts"
  if [ -n "$back" ]; then
    recoveries=$((recoveries + 1))
    echo "restart $restarts (away ${away} s): recording again after $((back / 10)).$((back % 10)) s; RSS $(rss_kib) KiB"
  else
    echo "restart $restarts (away ${away} s): no recording 15 s after the server's return; RSS $(rss_kib) KiB"
  fi
done
sleep $((total - (SECONDS - began) > 0 ? total - (SECONDS - began) : 0))
alive "at the end"
end_rss="$(rss_kib)"
if [ -n "$screenshot" ]; then import -window root "$screenshot"; fi
echo "end: RSS ${end_rss} KiB after $((SECONDS - began + 30)) s"
echo "restarts: $restarts, recoveries: $recoveries, RSS growth: $((end_rss - start_rss)) KiB"
