#!/usr/bin/env bash
# Runs a command with DISPLAY pointing at a private X server (Xvfb, 1024 x 600,
# 24-bit) and stops the server afterwards. Exits with the command's status. The
# command also gets a configuration folder of its own (XDG_CONFIG_HOME, removed
# afterwards), so that no test reads the settings another test or the user left;
# every start of the program within the command shares it.
# Usage: with_xvfb.sh command [args...]
set -euo pipefail
if ! command -v Xvfb >/dev/null; then
  echo "with_xvfb.sh: Xvfb is missing (install xvfb)" >&2
  exit 2
fi
log="$(mktemp "${TMPDIR:-/tmp}/osc-xvfb.XXXXXX")"
config_home="$(mktemp -d "${TMPDIR:-/tmp}/osc-config.XXXXXX")"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -f "$log"
  chmod -R u+rwX "$config_home" 2>/dev/null || true
  rm -rf "$config_home"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the given descriptor. Two
# servers starting at once may pick the same number, and one of them then ends: a
# server that ends before it names its display is started again. A loaded machine
# may take many seconds to bring one up.
display=""
for _ in 1 2 3; do
  exec {display_fd}<> <(:)
  Xvfb -displayfd "$display_fd" -screen 0 1024x600x24 -nolisten tcp >"$log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 300); do
    if read -r -t 0.1 -u "$display_fd" display && [ -n "$display" ]; then break; fi
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
  done
  exec {display_fd}<&-
  if [ -n "$display" ]; then break; fi
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
if [ -z "$display" ]; then
  echo "with_xvfb.sh: Xvfb did not start" >&2
  cat "$log" >&2 || true
  exit 1
fi
export DISPLAY=":$display"
export XDG_CONFIG_HOME="$config_home"
export OSC_TEST_CONFIG_HOME="$config_home"

set +e
"$@"
status=$?
set -e
exit "$status"
