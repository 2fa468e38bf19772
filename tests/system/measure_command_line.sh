#!/usr/bin/env bash
# The real binary measures files with no display and no audio server: a sox tone
# gives its frequency in CSV and in JSON with exit code 0; a missing file is named on
# stderr, the other file is still measured, and the exit code is 1; no file at all
# is a usage error (2).
# Usage: measure_command_line.sh <oscilloscope binary>
set -euo pipefail
program=$1
dir="$(mktemp -d "${TMPDIR:-/tmp}/osc-measure.XXXXXX")"
trap 'rm -rf "$dir"' EXIT
fail() { echo "measure_command_line.sh: $*" >&2; exit 1; }

sox -D -n -r 48000 -b 16 -c 1 -e signed-integer "$dir/tone.wav" synth 2 sine 1000 vol 0.5
# Nothing to show on and no server to ask: the command must not need either.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PULSE_SERVER=unix:/nonexistent/osc-none \
    XDG_RUNTIME_DIR=/nonexistent/osc-runtime "$program" "$@"
}

out="$(run --measure "$dir/tone.wav")" || fail "exit code $? for a good file"
[ "$(printf '%s\n' "$out" | head -n 1)" = \
  "file,rate_hz,seconds,frequency_hz,period_s,peak_to_peak_dbfs,rms_dbfs,mean_dbfs,peak_to_peak_v,rms_v,mean_v,fundamental_hz,fundamental_dbfs,thd_percent,thd_db,thd_n_percent,thd_n_db,snr_db,sinad_db,noise_floor_db_per_bin" ] ||
  fail "header: $out"
case "$(printf '%s\n' "$out" | sed -n 2p)" in
  "$dir/tone.wav,48000,2.000000,1000.0000,0.001000000,-6.02,-9.03,"*) ;;
  *) fail "line: $out" ;;
esac

json="$(run --json --measure "$dir/tone.wav")" || fail "exit code $? for --json"
printf '%s' "$json" | python3 -c 'import json,sys; d=json.load(sys.stdin); assert d[0]["frequency_hz"]==1000.0, d' ||
  fail "JSON: $json"

set +e
out="$(run --measure "$dir/missing.wav" "$dir/tone.wav" 2>"$dir/err")"
status=$?
run --measure 2>/dev/null
none=$?
set -e
[ "$status" -eq 1 ] || fail "exit code $status with a missing file"
grep -qF "$dir/missing.wav: cannot measure: cannot open: No such file or directory" "$dir/err" ||
  fail "stderr: $(cat "$dir/err")"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 2 ] || fail "the good file was not measured: $out"
[ "$none" -eq 2 ] || fail "exit code $none without files"
echo "measure_command_line.sh: measured with no display and no server; exit codes 0, 1 and 2"
