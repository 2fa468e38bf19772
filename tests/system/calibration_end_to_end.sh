#!/usr/bin/env bash
# End to end: the input's calibration in the real program, in an X server on the
# virtual input (a sine of half full scale). K opens the calibration dialog once:
# cancelled, no dialog is left open; answered with 1.0 V RMS, a second of input is
# measured, the result is shown once, and the settings file keeps the volts of a
# full-scale sample (2 sqrt 2 = 2.83 V) for the device's stable name.
# Meant to run under with_xvfb.sh (DISPLAY and a configuration folder of its own).
#
# Usage: calibration_end_to_end.sh <oscilloscope> <png prefix>
# Screenshots: <prefix>_dialog.png, <prefix>_calibrated.png.
set -euo pipefail
program="$1"; prefix="$2"
# shellcheck source=program_under_test.sh
source "$(dirname "$0")/program_under_test.sh"
need_tools import xdotool

export OSCILLOSCOPE_AUDIO=virtual OSCILLOSCOPE_VIRTUAL_SIGNAL=sine:440:0.5 QT_QPA_PLATFORM=xcb
settings="$XDG_CONFIG_HOME/oscilloscope/oscilloscope.conf"
fail() {
  echo "calibration_end_to_end.sh: $*" >&2
  cat "$log" >&2 || true
  exit 1
}
# How many windows of the program have this name now.
windows_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }

"$program" >"$log" 2>&1 &
program_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Oscilloscope$' | head -n 1)"
[ -n "$window" ] || { alive "before its window appeared"; fail "no window named Oscilloscope"; }
sleep 2  # the scope runs
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

xdotool key --window "$window" k
timeout 10 xdotool search --sync --onlyvisible --name 'Calibrate the input' >/dev/null ||
  fail "K opened no calibration dialog"
import -window root "${prefix}_dialog.png"
xdotool key Escape
sleep 1
alive "after the dialog was cancelled"
[ "$(windows_named 'Calibrate the input')" -eq 0 ] || fail "a calibration dialog is still open"

xdotool key --window "$window" k
timeout 10 xdotool search --sync --onlyvisible --name 'Calibrate the input' >/dev/null ||
  fail "K opened no calibration dialog the second time"
xdotool type "1.0"
xdotool key Return
for _ in $(seq 1 100); do
  grep -q 'voltsPerFullScale=' "$settings" 2>/dev/null && break
  sleep 0.1
done
sleep 1
alive "after the calibration"
import -window root "${prefix}_calibrated.png"
volts="$(sed -n 's/^.*voltsPerFullScale=//p' "$settings")"
[ -n "$volts" ] || fail "no calibration in $settings: $(cat "$settings" 2>/dev/null)"
awk -v v="$volts" 'BEGIN { exit !(v > 2.80 && v < 2.86) }' ||
  fail "a full-scale sample is $volts V, not 2.83 V"
grep -q '^devices=virtual:Virtual Audio Input' "$settings" ||
  fail "the calibration is not kept for the virtual input: $(cat "$settings")"
# One message with the result, and nothing else asked of the user.
xdotool key Return
sleep 1
[ "$(windows_named 'Calibrate the input')" -eq 0 ] || fail "a calibration dialog is still open"
alive "after the result was read"
