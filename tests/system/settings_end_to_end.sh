#!/usr/bin/env bash
# End to end: settings kept from one run to the next. The real program in an X
# server on the virtual devices: the first run starts from the defaults, the rate
# is set to 44100 Hz by clicks on its slider and the readout turned on by M, the
# window is closed; the second run shows them again, with nothing changed by hand,
# and an analyser button's change is written as it is made.
# Meant to run under with_xvfb.sh (DISPLAY and a configuration folder of its own).
#
# Usage: settings_end_to_end.sh <oscilloscope> <close_window> <png prefix>
# Screenshots: <prefix>_defaults.png, <prefix>_set.png, <prefix>_kept.png.
set -euo pipefail
program="$1"; close_window="$2"; prefix="$3"
# shellcheck source=program_under_test.sh
source "$(dirname "$0")/program_under_test.sh"
need_tools import xdotool compare convert

export OSCILLOSCOPE_AUDIO=virtual OSCILLOSCOPE_VIRTUAL_SIGNAL=sine:440:0.05 QT_QPA_PLATFORM=xcb
settings="$XDG_CONFIG_HOME/oscilloscope/oscilloscope.conf"
fail() {
  echo "settings_end_to_end.sh: $*" >&2
  cat "$log" >&2 || true
  exit 1
}

# Starts the program and sets window, x and y (the window's place on the screen).
start() {
  "$program" >"$log" 2>&1 &
  program_pid=$!
  window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Oscilloscope$' | head -n 1)"
  [ -n "$window" ] || { alive "before its window appeared"; fail "no window named Oscilloscope"; }
  eval "$(xdotool getwindowgeometry --shell "$window")"
  x="$X"; y="$Y"
  sleep 2  # the scope runs
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
}

# Closes the window as a window manager would and waits for the program to end.
quit() {
  "$close_window" "$window"
  for _ in $(seq 1 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$program_pid" 2>/dev/null; then fail "the program did not end when its window closed"; fi
  wait "$program_pid" || fail "the program ended with an error"
  program_pid=""
}

# The pixels of a part of the window in a screenshot: <png> <width>x<height>+<left>+<top>.
crop() {
  local geometry="$2"
  local size="${geometry%%+*}" rest="${geometry#*+}"
  local left="${rest%%+*}" top="${rest#*+}"
  convert "$1" -crop "${size}+$((x + left))+$((y + top))" +repage "$3"
}
# Prints how many pixels two pictures differ in.
differ() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

panel="145x14+8+31"        # the rate's label (the slider keeps the focus of the clicks)
readout="300x14+162+10"    # the top left of the screen, where the readout line goes
work="$(mktemp -d "${TMPDIR:-/tmp}/osc-settings-e2e.XXXXXX")"
trap 'cleanup; rm -rf "$work"' EXIT

start
import -window root "${prefix}_defaults.png"
[ ! -e "$settings" ] || fail "the start alone wrote the settings"
# The rate slider (1..24, at 5 = 22050 Hz): six clicks to the right of its handle
# move it one step each, to 11 = 44100 Hz.
for _ in 1 2 3 4 5 6; do
  xdotool mousemove "$((x + 145))" "$((y + 56))" click 1
  sleep 0.3
done
xdotool key --window "$window" m
sleep 1
alive "after the rate and M"
import -window root "${prefix}_set.png"
grep -q '^sampleRate=44100$' "$settings" || fail "the rate is not in $settings: $(cat "$settings")"
grep -q '^readout=true$' "$settings" || fail "the readout is not in $settings"
quit

start
sleep 1
import -window root "${prefix}_kept.png"
alive "in its second run"
# The analyser's buttons write their settings too: V shows the spectrum view, a
# click on its FFT size button (the tool column's 13th row) doubles the size.
xdotool key --window "$window" v
sleep 0.5
xdotool mousemove "$((x + 826))" "$((y + 256))" click 1
sleep 0.5
grep -q '^view=spectrum$' "$settings" || fail "the view is not in $settings: $(cat "$settings")"
grep -q '^fftSize=16384$' "$settings" || fail "the FFT size is not in $settings: $(cat "$settings")"
quit

for shot in defaults set kept; do
  crop "${prefix}_${shot}.png" "$panel" "$work/${shot}_panel.png"
  crop "${prefix}_${shot}.png" "$readout" "$work/${shot}_readout.png"
done
[ "$(differ "$work/set_panel.png" "$work/defaults_panel.png")" != 0 ] ||
  fail "the clicks did not change the rate"
[ "$(differ "$work/kept_panel.png" "$work/set_panel.png")" = 0 ] ||
  fail "the second run shows another rate than the first left (${prefix}_kept.png)"
[ "$(differ "$work/kept_readout.png" "$work/defaults_readout.png")" != 0 ] ||
  fail "the second run shows no readout (${prefix}_kept.png)"
echo "settings_end_to_end.sh: the rate (44100 Hz) and the readout were kept; the analyser's were written"
