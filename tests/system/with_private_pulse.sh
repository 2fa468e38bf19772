#!/usr/bin/env bash
# Runs a command against a private PulseAudio server that plays a test tone.
#
# Usage: with_private_pulse.sh [--tone HZ] [--volume V] [--no-tone] [--stereo WAV]
#                              [--] command [args...]
#
# The server has its own runtime directory and socket under a fresh temporary
# directory; it never touches the user's own session or its settings. It has:
#   - a null sink "osc_null", described "Null Output", the default sink;
#   - a one-channel source "osc_capture" remapped from the sink's monitor,
#     described "Oscilloscope Test Audio Input", the default source. It is the
#     only capture device whose description contains "Audio";
#   - unless --no-tone: a sine of HZ hertz (default 1000) at volume V (fraction
#     of full scale, default 0.5) made by sox and played into the sink as one
#     endless stream by pacat, mono, 16-bit, 44100 Hz;
#   - a two-channel null sink "osc_stereo_null", described "Stereo Null Output",
#     and a two-channel source "osc_stereo_capture" (front-left, front-right)
#     remapped from its monitor, described "Oscilloscope Test Stereo Input";
#   - with --stereo WAV: that file (any rate and format sox reads, two channels)
#     played into the stereo sink in a loop without end, 16-bit, 44100 Hz, at
#     the file's own level, so the stereo source gives its left channel on the
#     left and its right on the right.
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
#   $OSC_PULSE_CTL stereo WAV           (re)start the stereo sink's loop with another file
#   $OSC_PULSE_CTL stereo-stop          stop it (the stereo source gives silence)
#   $OSC_PULSE_CTL stereo-source N      replace the stereo source by one of N (1 or 2)
#                                       channels, same name and description: a device
#                                       change (streams on the old one end)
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
stereo_file=""
while [ $# -gt 0 ]; do
  case "$1" in
    --tone) tone="$2"; shift 2 ;;
    --stereo) stereo_file="$2"; shift 2 ;;
    --volume) volume="$2"; shift 2 ;;
    --no-tone) play_tone=0; shift ;;
    --) shift; break ;;
    -*) echo "with_private_pulse.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: with_private_pulse.sh [--tone HZ] [--volume V] [--no-tone] [--stereo WAV] [--] command [args...]" >&2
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
load-module module-remap-source source_name=osc_capture master=osc_null.monitor channels=1 channel_map=mono source_properties="device.description='Oscilloscope Test Audio Input'"
load-module module-null-sink sink_name=osc_stereo_null rate=44100 channels=2 channel_map=front-left,front-right sink_properties="device.description='Stereo Null Output'"
load-module module-remap-source source_name=osc_stereo_capture master=osc_stereo_null.monitor channels=2 channel_map=front-left,front-right source_properties="device.description='Oscilloscope Test Stereo Input'"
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
# The stereo loop: the file once as raw 16-bit 44100 Hz frames, then played
# round and round into the stereo sink.
start_stereo() {
  stop_pid stereo
  if [ ! -r "$1" ]; then
    echo "ctl: cannot read $1" >&2
    return 1
  fi
  sox -q "$1" -t raw -r 44100 -e signed -b 16 -c 2 "$work/stereo.raw"
  setsid bash -c "while :; do cat \"\$0\"; done | exec pacat --playback --device=osc_stereo_null \
    --rate=44100 --channels=2 --channel-map=front-left,front-right --format=s16le \
    --latency-msec=1000" "$work/stereo.raw" </dev/null &
  echo $! > "$work/stereo.pid"
}
stereo_source() {
  local map
  case "$1" in
    1) map="mono" ;;
    2) map="front-left,front-right" ;;
    *) echo "ctl: stereo-source takes 1 or 2" >&2; return 1 ;;
  esac
  local module
  module="$(pactl list short modules | awk '/source_name=osc_stereo_capture/ {print $1}')"
  if [ -n "$module" ]; then pactl unload-module "$module"; fi
  pactl load-module module-remap-source "source_name=osc_stereo_capture master=osc_stereo_null.monitor \
channels=$1 channel_map=$map source_properties=\"device.description='Oscilloscope Test Stereo Input'\"" >/dev/null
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
  stop) stop_pid tone; stop_pid stereo; stop_pid server ;;
  start)
    start_server
    if [ "${2:-}" = "--tone" ]; then start_tone "$3"; fi ;;
  unload-source)
    pactl unload-module "$(pactl list short modules | awk '/source_name=osc_capture / {print $1}')" ;;
  load-source)
    if pactl list short sources | grep -q '\bosc_capture\b'; then exit 0; fi
    pactl load-module module-remap-source "source_name=osc_capture master=osc_null.monitor \
channels=1 channel_map=mono source_properties=\"device.description='Oscilloscope Test Audio Input'\"" >/dev/null
    pactl set-default-source osc_capture ;;
  tone) start_tone "$2" ;;
  stereo) start_stereo "$2" ;;
  stereo-stop) stop_pid stereo ;;
  stereo-source) stereo_source "$2" ;;
  freeze) signal_server STOP stopped ;;
  thaw) signal_server CONT running ;;
  *) echo "usage: ctl stop | start [--tone HZ] | unload-source | load-source | tone HZ | stereo WAV | stereo-stop | stereo-source 1|2 | freeze | thaw" >&2; exit 2 ;;
esac
EOF
} > "$work/ctl"
chmod +x "$work/ctl"
export OSC_PULSE_CTL="$work/ctl"

"$work/ctl" start
if [ "$play_tone" -eq 1 ]; then
  "$work/ctl" tone "$tone"
fi
if [ -n "$stereo_file" ]; then
  "$work/ctl" stereo "$stereo_file"
fi

set +e
"$@"
status=$?
set -e
exit "$status"
