#!/usr/bin/env bash
# The real binary starts on the offscreen platform with the virtual sound backend
# and keeps running (its scope ticking) until it is stopped.
# Usage: offscreen_start.sh <oscilloscope binary>
set -uo pipefail
log="$(mktemp)"
config_home="$(mktemp -d)"  # settings of its own, read by no other test
trap 'rm -f "$log"; rm -rf "$config_home"' EXIT
XDG_CONFIG_HOME="$config_home" QT_QPA_PLATFORM=offscreen OSCILLOSCOPE_AUDIO=virtual \
  timeout -s TERM 3 "$1" >"$log" 2>&1
status=$?
if [ "$status" -ne 124 ]; then
  echo "offscreen_start.sh: the program ended by itself with status $status" >&2
  cat "$log" >&2
  exit 1
fi
echo "offscreen_start.sh: the program ran until stopped"
