#!/usr/bin/env bash
# End to end: the real program in an X server, capturing through the real audio
# server. Meant to run under with_private_pulse.sh (which plays the tone) and
# with_xvfb.sh (which provides DISPLAY).
#
# Usage: scope_screenshot.sh <oscilloscope binary> <screenshot checker> <png out> [checker options]
#
# Runs the program with the Qt sound backend, waits until the live trace has run
# for a while, takes a screenshot of the whole screen with ImageMagick's import and
# hands it to the checker.
set -euo pipefail
program="$1"; checker="$2"; png="$3"; shift 3
if ! command -v import >/dev/null; then
  echo "scope_screenshot.sh: import is missing (install imagemagick)" >&2
  exit 2
fi

log="$(mktemp "${TMPDIR:-/tmp}/osc-program.XXXXXX")"
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; fi
  rm -f "$log"
}
trap cleanup EXIT

OSCILLOSCOPE_AUDIO=pulse QT_QPA_PLATFORM=xcb "$program" >"$log" 2>&1 &
program_pid=$!
sleep 4
if ! kill -0 "$program_pid" 2>/dev/null; then
  echo "scope_screenshot.sh: the program ended early" >&2
  cat "$log" >&2 || true
  exit 1
fi
import -window root "$png"
"$checker" "$png" "$@"
