#!/usr/bin/env bash
# End to end: the real program in an X server shows the Fourier views of a tone
# captured from the real audio server. Meant to run under with_private_pulse.sh
# (which plays the tone) and with_xvfb.sh (DISPLAY).
#
# Usage: fourier_end_to_end.sh <oscilloscope binary> <fourier checker> <png prefix>
#
# Starts the program at 24000 Hz in a window 811 pixels wide: the paint box is then
# 639 pixels wide, the trace 576 pixels or 2880 samples, and the amplitude spectrum's
# labelled tick 1200 samples from the left reads 1000.000 Hz, where a 1 kHz tone's
# harmonic (120 periods on screen) is drawn. Clicks F-Spect (<prefix>_spectrum.png),
# F-Curve (<prefix>_off.png), F-Curve again (<prefix>_curve.png), types S
# (<prefix>_s.png) and checks each screenshot.
set -euo pipefail
program="$1"; checker="$2"; prefix="$3"
# shellcheck source=program_under_test.sh
source "$(dirname "$0")/program_under_test.sh"
need_tools import xdotool

OSCILLOSCOPE_AUDIO=pulse QT_QPA_PLATFORM=xcb "$program" R 24000 >"$log" 2>&1 &
program_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Oscilloscope$' | head -n 1)"
if [ -z "$window" ]; then
  alive "before its window appeared"
  echo "fourier_end_to_end.sh: no window named Oscilloscope" >&2
  exit 1
fi
xdotool windowsize --sync "$window" 883 437 || xdotool windowsize "$window" 883 437
sleep 3  # the scope runs at the new size

# A click at the centre of a control, given its design place (left, top, width, height).
click() {
  xdotool mousemove --window "$window" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
}
shot() {
  sleep 1
  alive "$1"
  import -window "$window" "${prefix}_$1.png"
}

click 8 416 49 17  # F-Spect
shot spectrum
"$checker" "${prefix}_spectrum.png" spectrum
click 64 416 49 17  # F-Curve: removes the spectrum
shot off
"$checker" "${prefix}_off.png" none
click 64 416 49 17  # F-Curve: shows the curve
shot curve
"$checker" "${prefix}_curve.png" curve
xdotool key s  # removes the curve
shot s
"$checker" "${prefix}_s.png" none
echo "fourier_end_to_end.sh: spectrum under its label, curve on and off"
