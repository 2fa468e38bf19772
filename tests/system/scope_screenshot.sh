#!/usr/bin/env bash
# End to end: the real program in a real X server, capturing through the real
# audio server. Meant to run under with_private_pulse.sh, which plays the tone.
#
# Usage: scope_screenshot.sh <oscilloscope binary> <screenshot checker> <png out> [checker options]
#
# Starts Xvfb on a free display, runs the program with the Qt sound backend, waits
# until the live trace has run for a while, takes a screenshot of the whole screen
# with ImageMagick's import and hands it to the checker.
set -euo pipefail
program="$1"; checker="$2"; png="$3"; shift 3

for tool in Xvfb import; do
  if ! command -v "$tool" >/dev/null; then
    echo "scope_screenshot.sh: $tool is missing (install xvfb and imagemagick)" >&2
    exit 2
  fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/osc-x.XXXXXX")"
xvfb_pid=""
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the given descriptor.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1024x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 1 100); do
  if read -r -t 0.1 -u "$display_fd" display && [ -n "$display" ]; then break; fi
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
done
if [ -z "$display" ]; then
  echo "scope_screenshot.sh: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2 || true
  exit 1
fi
export DISPLAY=":$display"

OSCILLOSCOPE_AUDIO=qt QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
program_pid=$!
sleep 4
if ! kill -0 "$program_pid" 2>/dev/null; then
  echo "scope_screenshot.sh: the program ended early" >&2
  cat "$work/program.log" >&2 || true
  exit 1
fi
import -window root "$png"
"$checker" "$png" "$@"
