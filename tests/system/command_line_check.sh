#!/usr/bin/env bash
# The real program with no display at all: --help, -h and --version print and
# exit 0, an unknown --option gives a usage error on stderr and exit 2, all before
# any window or audio server is needed; the command loads no Qt, and says so when
# its window program is missing.
# Usage: command_line_check.sh <oscilloscope> <expected version>
set -uo pipefail
program="${1:?usage: command_line_check.sh <oscilloscope> <version>}"
version="${2:?}"
work="$(mktemp -d "${TMPDIR:-/tmp}/osc-cmdline.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failed=0

# Runs the program without a display (xcb would fail to connect) and an
# unreachable audio server; sets status, out and err.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb PULSE_SERVER=unix:/nonexistent \
    XDG_CONFIG_HOME="$work/config" timeout 20 "$program" "$@" >"$work/out" 2>"$work/err"
  status=$?
  out="$(cat "$work/out")"
  err="$(cat "$work/err")"
}

expect() {  # expect <what> <condition...>
  local what="$1"; shift
  if ! "$@"; then
    echo "FAIL: $what (exit $status)"; echo "stdout: $out"; echo "stderr: $err"
    failed=1
  fi
}
contains() { [[ "$1" == *"$2"* ]]; }

for option in --help -h; do
  run "$option"
  expect "$option exits 0" test "$status" -eq 0
  expect "$option prints the usage" contains "$out" "Usage: "
  expect "$option names --reset-settings" contains "$out" "--reset-settings"
  expect "$option prints nothing on stderr" test -z "$err"
done

run --version
expect "--version exits 0" test "$status" -eq 0
expect "--version prints the version" test "$out" = "oscilloscope $version"

run R 44100 --no-such-option
expect "an unknown option exits 2" test "$status" -eq 2
expect "an unknown option is named on stderr" contains "$err" "unknown option '--no-such-option'"
expect "the error points to --help" contains "$err" "--help"
expect "an unknown option prints nothing on stdout" test -z "$out"

# Without a display a window cannot open: the conventional options above did not
# need one, the window does (this shows the runs above really had no display).
run R 44100
expect "the window needs a display" test "$status" -ne 0

# The command loads no Qt: what runs without a window starts at once, and the
# window is the window program's, started in the command's place.
if LC_ALL=C readelf -d "$program" | grep -q 'NEEDED.*libQt'; then
  echo "FAIL: the command loads Qt"; LC_ALL=C readelf -d "$program" | grep NEEDED
  failed=1
fi
mkdir -p "$work/alone"
cp "$program" "$work/alone/oscilloscope"
program="$work/alone/oscilloscope"
run --version
expect "--version needs no window program" test "$out" = "oscilloscope $version"
run R 44100
expect "a command without its window program exits 1" test "$status" -eq 1
expect "a command without its window program says so" \
  contains "$err" "cannot start the window program $work/alone/oscilloscope-window"

if [ "$failed" -eq 0 ]; then echo "command line: all checks passed"; fi
exit "$failed"
