#!/usr/bin/env bash
# End to end: the real program in an X server shows the spectrum of a swept tone
# captured from the real audio server, then the spectrogram. Meant to run under
# with_private_pulse.sh --no-tone and with_xvfb.sh (DISPLAY).
#
# Usage: spectrum_end_to_end.sh <oscilloscope binary> <checker> <png prefix>
#
# sox plays a sweep from 100 Hz to 10 kHz over 10 s into the null sink; key V shows
# the spectrum (<prefix>_spectrum.png, checked for its curve, peak, marker and
# readout), V again the spectrogram (<prefix>_spectrogram.png, kept; checked only to
# differ from the spectrum and not to be blank).
set -euo pipefail
program="$1"; checker="$2"; prefix="$3"
# shellcheck source=program_under_test.sh
source "$(dirname "$0")/program_under_test.sh"
need_tools import xdotool sox pacat

sweep_pid=""
stop_sweep() {
  if [ -n "$sweep_pid" ]; then kill -- "-$sweep_pid" 2>/dev/null || true; wait "$sweep_pid" 2>/dev/null || true; fi
  cleanup
}
trap stop_sweep EXIT

OSCILLOSCOPE_AUDIO=pulse QT_QPA_PLATFORM=xcb "$program" >"$log" 2>&1 &
program_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Oscilloscope$' | head -n 1)"
if [ -z "$window" ]; then
  alive "before its window appeared"
  echo "spectrum_end_to_end.sh: no window named Oscilloscope" >&2
  exit 1
fi
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 1

setsid bash -c "sox -q -n -t raw -r 44100 -e signed -b 16 -c 1 - synth 10 sine 100-10000 vol 0.5 |
  exec pacat --playback --device=osc_null --rate=44100 --channels=1 --format=s16le --latency-msec=100" \
  </dev/null &
sweep_pid=$!
sleep 2

shot() {
  sleep 1.5
  alive "$1"
  import -window "$window" "${prefix}_$1.png"
}
xdotool key --window "$window" v
shot spectrum
"$checker" spectrum "${prefix}_spectrum.png"
xdotool key --window "$window" v
shot spectrogram
"$checker" differs "${prefix}_spectrum.png" "${prefix}_spectrogram.png"
echo "spectrum_end_to_end.sh: spectrum of the sweep, then the spectrogram"
