#!/usr/bin/env bash
# Runs a command against a private PulseAudio server that plays a test tone.
#
# Usage: with_private_pulse.sh [--tone HZ] [--volume V] [--no-tone] [--] command [args...]
#
# The server has its own runtime directory and socket under a fresh temporary
# directory; it never touches the user's own session or its settings. It has:
#   - a null sink "osc_null", described "Null Output", the default sink;
#   - a source "osc_capture" remapped from the sink's monitor, described
#     "Oscilloscope Test Audio Input", the default source. It is the only
#     capture device whose description contains "Audio";
#   - unless --no-tone: a sine of HZ hertz (default 1000) at volume V (fraction
#     of full scale, default 0.5) made by sox and played into the sink as one
#     endless stream by pacat, mono, 16-bit, 44100 Hz.
# The command runs with PULSE_SERVER, XDG_RUNTIME_DIR and PULSE_RUNTIME_PATH
# pointing at that server; the script exits with the command's status and stops
# the tone and the server on every way out.
#
# Examples:
#   with_private_pulse.sh -- ctest -R QtCapture
#   with_private_pulse.sh --tone 440 -- xvfb-run -a ./oscilloscope   # end-to-end demo
#
# Needs the Debian packages pulseaudio, pulseaudio-utils (pactl, pacat) and sox.
# Runs as root too: the server is started in per-user mode with its own paths.
set -euo pipefail

tone=1000
volume=0.5
play_tone=1
while [ $# -gt 0 ]; do
  case "$1" in
    --tone) tone="$2"; shift 2 ;;
    --volume) volume="$2"; shift 2 ;;
    --no-tone) play_tone=0; shift ;;
    --) shift; break ;;
    -*) echo "with_private_pulse.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: with_private_pulse.sh [--tone HZ] [--volume V] [--no-tone] [--] command [args...]" >&2
  exit 2
fi
for tool in pulseaudio pactl pacat sox; do
  if ! command -v "$tool" >/dev/null; then
    echo "with_private_pulse.sh: $tool is missing (install pulseaudio, pulseaudio-utils and sox)" >&2
    exit 2
  fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/osc-pulse.XXXXXX")"
server_pid=""
tone_pid=""
cleanup() {
  if [ -n "$tone_pid" ]; then kill "$tone_pid" 2>/dev/null || true; wait "$tone_pid" 2>/dev/null || true; fi
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$work/runtime" "$work/pulse" "$work/state" "$work/home"
chmod 700 "$work/runtime" "$work/pulse"
export XDG_RUNTIME_DIR="$work/runtime"
export PULSE_RUNTIME_PATH="$work/pulse"
export PULSE_STATE_PATH="$work/state"
export PULSE_SERVER="unix:$work/pulse/native"
export PULSE_COOKIE="$work/state/cookie"

cat > "$work/server.pa" <<EOF
load-module module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1
load-module module-null-sink sink_name=osc_null rate=44100 sink_properties="device.description='Null Output'"
load-module module-remap-source source_name=osc_capture master=osc_null.monitor source_properties="device.description='Oscilloscope Test Audio Input'"
set-default-sink osc_null
set-default-source osc_capture
EOF

# HOME and the config directory go to the private tree so nothing of the user's
# configuration is read or written.
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  pulseaudio -n -F "$work/server.pa" --daemonize=no --use-pid-file=no --exit-idle-time=-1 \
  --disallow-module-loading=no --log-target=file:"$work/server.log" &
server_pid=$!

ready=0
for _ in $(seq 1 100); do
  if pactl info >/dev/null 2>&1; then ready=1; break; fi
  if ! kill -0 "$server_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ "$ready" -ne 1 ]; then
  echo "with_private_pulse.sh: the private PulseAudio server did not start" >&2
  cat "$work/server.log" >&2 2>/dev/null || true
  exit 1
fi

if [ "$play_tone" -eq 1 ]; then
  sox -q -n -t raw -r 44100 -e signed -b 16 -c 1 - synth 36000 sine "$tone" vol "$volume" 2>/dev/null |
    pacat --playback --device=osc_null --rate=44100 --channels=1 --format=s16le --latency-msec=1000 &
  tone_pid=$!
fi

set +e
"$@"
status=$?
set -e
exit "$status"
