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
# For tests of a server or a device that goes away and comes back, OSC_PULSE_CTL
# names a control script:
#   $OSC_PULSE_CTL stop                 stop the server and its tone at once
#   $OSC_PULSE_CTL start [--tone HZ]    start the server again (unless it runs), with a tone if given
#   $OSC_PULSE_CTL unload-source        remove the capture source alone
#   $OSC_PULSE_CTL load-source          add it again, unless it is there (the default source again)
#   $OSC_PULSE_CTL tone HZ              (re)start the tone with HZ hertz
#   $OSC_PULSE_CTL freeze               stop the server with SIGSTOP: its socket stays
#                                       open, but nothing is answered (a stuck server)
#   $OSC_PULSE_CTL thaw                 let it go on with SIGCONT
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
cleanup() {
  if [ -x "$work/ctl" ]; then "$work/ctl" stop 2>/dev/null || true; fi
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

# The control script keeps the process ids of the server and the tone in files, so
# that this script and the tests that restart the server stop the same ones.
{
  echo '#!/usr/bin/env bash'
  echo '# Control of the private PulseAudio server of with_private_pulse.sh.'
  echo 'set -euo pipefail'
  printf 'work=%q\nvolume=%q\n' "$work" "$volume"
  cat <<'EOF'
stop_pid() {
  local file="$work/$1.pid"
  if [ -s "$file" ]; then
    local pid; pid="$(cat "$file")"
    kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
    # A frozen process ends only once it may go on.
    kill -CONT -- "-$pid" 2>/dev/null || kill -CONT "$pid" 2>/dev/null || true
    # A process that has ended may stay a zombie of another parent: not running.
    for _ in $(seq 1 50); do
      ps -o stat= -p "$pid" 2>/dev/null | grep -qv Z || break
      sleep 0.1
    done
    kill -9 -- "-$pid" 2>/dev/null || kill -9 "$pid" 2>/dev/null || true
    : > "$file"
  fi
}
start_tone() {
  stop_pid tone
  # setsid: the tone's pipeline is a process group of its own, stopped as a whole.
  setsid bash -c "sox -q -n -t raw -r 44100 -e signed -b 16 -c 1 - synth 36000 sine $1 vol $volume 2>/dev/null |
    exec pacat --playback --device=osc_null --rate=44100 --channels=1 --format=s16le --latency-msec=1000" </dev/null &
  echo $! > "$work/tone.pid"
}
# Sends `signal` to the server and waits until its state is (freeze) or is no
# longer (thaw) "stopped": the change has happened when the command returns.
signal_server() {
  local pid; pid="$(cat "$work/server.pid" 2>/dev/null || true)"
  if [ -z "$pid" ] || ! kill "-$1" "$pid" 2>/dev/null; then
    echo "ctl: the server is not running" >&2
    return 1
  fi
  for _ in $(seq 1 100); do
    local state; state="$(ps -o stat= -p "$pid" 2>/dev/null || true)"
    case "$2:$state" in
      stopped:T*|running:[!T]*) return 0 ;;
    esac
    sleep 0.05
  done
  echo "ctl: the server did not change to $2" >&2
  return 1
}
start_server() {
  if pactl info >/dev/null 2>&1; then return 0; fi  # running already
  # HOME and the config directory go to the private tree so nothing of the
  # user's configuration is read or written.
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    setsid pulseaudio -n -F "$work/server.pa" --daemonize=no --use-pid-file=no --exit-idle-time=-1 \
    --disallow-module-loading=no --log-target=file:"$work/server.log" </dev/null >/dev/null 2>&1 &
  local pid=$!
  echo "$pid" > "$work/server.pid"
  for _ in $(seq 1 100); do
    if pactl info >/dev/null 2>&1; then return 0; fi
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  echo "with_private_pulse.sh: the private PulseAudio server did not start" >&2
  cat "$work/server.log" >&2 2>/dev/null || true
  return 1
}
case "${1:-}" in
  stop) stop_pid tone; stop_pid server ;;
  start)
    start_server
    if [ "${2:-}" = "--tone" ]; then start_tone "$3"; fi ;;
  unload-source) pactl unload-module module-remap-source ;;
  load-source)
    if pactl list short sources | grep -q '\bosc_capture\b'; then exit 0; fi
    pactl load-module module-remap-source "source_name=osc_capture master=osc_null.monitor \
source_properties=\"device.description='Oscilloscope Test Audio Input'\"" >/dev/null
    pactl set-default-source osc_capture ;;
  tone) start_tone "$2" ;;
  freeze) signal_server STOP stopped ;;
  thaw) signal_server CONT running ;;
  *) echo "usage: ctl stop | start [--tone HZ] | unload-source | load-source | tone HZ | freeze | thaw" >&2; exit 2 ;;
esac
EOF
} > "$work/ctl"
chmod +x "$work/ctl"
export OSC_PULSE_CTL="$work/ctl"

"$work/ctl" start
if [ "$play_tone" -eq 1 ]; then
  "$work/ctl" tone "$tone"
fi

set +e
"$@"
status=$?
set -e
exit "$status"
