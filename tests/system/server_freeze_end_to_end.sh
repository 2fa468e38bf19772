#!/usr/bin/env bash
# End to end: the real program in an X server while the private PulseAudio server is
# stopped with SIGSTOP (it keeps its socket and its clients but answers nothing) for
# about ten seconds and then resumed with SIGCONT. Meant to run under
# with_private_pulse.sh --tone 100 (its control script in OSC_PULSE_CTL) and
# with_xvfb.sh (DISPLAY), with the backend in OSCILLOSCOPE_AUDIO.
#
# Usage: server_freeze_end_to_end.sh <oscilloscope binary> <screenshot checker>
#          <status line checker> <screen text checker> <window closer>
#          <png prefix> scope|start|record|play
#
# In every case the clicks and keys sent while the server is stopped must have acted
# on screen before it is resumed: each is followed by screenshots until one shows its
# effect, all taken while the server is still stopped.
#   scope:  the scope runs when the server stops. The status line says that the input
#           does not answer; Stop, M (the readout) and T (the trigger) show the last
#           screen with the readout line and the trigger's label; Start shows the
#           status line again. Once the server runs again the trace comes back by
#           itself.
#   start:  the scope is stopped when the server stops; Start shows the status line
#           that the input does not answer, and the trace comes back by itself once
#           the server runs again.
#   record: the server stops during a recording; "Stop.." ends it with the stop text,
#           Show shows the 100 Hz tone it recorded and M its readout; Start asks about
#           the unsaved recording (answered Discard), then shows the status line that
#           the input does not answer, and the trace comes back by itself once the
#           server runs again.
#   play:   the server stops during the playback of a recording; "Stop Play" and Show
#           show the recording and M its readout; Play, M (the readout off again) and
#           Show show the recording without its readout. Play plays it again once the
#           server runs again.
# At the end the server stops again and the window is closed (scope: while the
# status line shows; start: at once, its capture live; record: while recording; play:
# while playing, after Discard for its unsaved recording): the program must end
# within a bound. When a wait runs out, the
# threads of the program are shown by gdb (where it is installed).
set -euo pipefail
program="$1"; screen_checker="$2"; status_checker="$3"; text_checker="$4"; closer="$5"
prefix="$6"; case_name="$7"
# shellcheck source=program_under_test.sh
source "$(dirname "$0")/program_under_test.sh"
need_tools import xdotool compare
if [ -z "${OSC_PULSE_CTL:-}" ]; then
  echo "server_freeze_end_to_end.sh: run under with_private_pulse.sh" >&2
  exit 2
fi
case "$case_name" in
  scope|start|record|play) ;;
  *) echo "server_freeze_end_to_end.sh: unknown case $case_name" >&2; exit 2 ;;
esac

input='Oscilloscope Test Audio Input'
no_answer_text="The input \"$input\" does not answer. Waiting for it ..."
font=-13  # the canvas's font after the time axis: 10 points

# Checks of a screenshot, in pixels of the screen. At 22050 Hz and 5 samples per
# pixel one screen holds 12.8 periods of 100 Hz, about 25 crossings of the centre
# line.
trace_100() { "$screen_checker" "$1" 23 28; }
status_says() {
  "$status_checker" "$1" 150 620 "${3:-1}" &&
    "$text_checker" "$1" 98 98 104 106 "$font" "$2"
}
no_answer() { status_says "$1" "$no_answer_text"; }
recording() { status_says "$1" "RECORDING 44100 bytes per second ..."; }
# The stop text, with the remark of a cut recording below it or without.
stopped() { status_says "$1" 'Stopped. Press "PLAY" to hear ' 2; }
readout_shown() { "$text_checker" "$1" 20 0 60 20 -11 'f ' 200; }
trigger_shown() { "$text_checker" "$1" -200 10 -100 40 "$font" 'trig ↑ 0.0000 v'; }
last_screen_with_overlays() { readout_shown "$1" && trigger_shown "$1"; }
recording_shown() { trace_100 "$1" && readout_shown "$1"; }
recording_without_readout() { trace_100 "$1" && ! readout_shown "$1"; }

# Where the program's GUI thread and the others are, for a wait that ran out.
show_threads() {
  if command -v gdb >/dev/null && kill -0 "$program_pid" 2>/dev/null; then
    echo "server_freeze_end_to_end.sh: the program's threads:" >&2
    gdb -p "$program_pid" -batch -ex 'thread apply all bt' 2>&1 | grep -v '^\[' >&2 || true
  fi
}
# Takes screenshots of the whole X screen until the check accepts one (at most $2
# seconds); the last one stays in <prefix>_$1.png.
wait_for_screen() {
  local png="${prefix}_$1.png" seconds="$2" check="$3"
  local start=$SECONDS end=$((SECONDS + seconds))
  while :; do
    alive "while waiting for $png"
    import -window root "$png"
    if "$check" "$png" >/dev/null 2>&1; then
      echo "server_freeze_end_to_end.sh: $1 ($check) after $((SECONDS - start)) s"
      return 0
    fi
    if [ "$SECONDS" -ge "$end" ]; then
      echo "server_freeze_end_to_end.sh: $png not as expected ($check) after $seconds s:" >&2
      "$check" "$png" >&2 || true
      show_threads
      return 1
    fi
    sleep 0.3
  done
}
# The control panel (left of the screen) as it is now.
panel_shot() { import -window "$window" -crop 155x437+0+0 +repage "$1"; }
# Waits until the control panel differs from the shot in $1 (at most $2 seconds):
# a click has changed the mode, and with it the panel's captions and enabled buttons.
wait_for_panel_change() {
  local before="$1" seconds="$2" now="${prefix}_panel_now.png"
  local end=$((SECONDS + seconds))
  while :; do
    alive "while waiting for the panel to change"
    panel_shot "$now"
    if [ "$(compare -metric AE "$before" "$now" null: 2>&1 || true)" != "0" ]; then return 0; fi
    if [ "$SECONDS" -ge "$end" ]; then
      echo "server_freeze_end_to_end.sh: the control panel did not change in $seconds s" >&2
      show_threads
      return 1
    fi
    sleep 0.3
  done
}

# Show is enabled once a playback has ended: clicks it until the check accepts a
# screenshot (at most $2 seconds), which stays in <prefix>_$1.png.
show_when_enabled() {
  local png="${prefix}_$1.png" seconds="$2" check="$3"
  local end=$((SECONDS + seconds))
  while :; do
    alive "while waiting for Show"
    show_button
    sleep 0.3
    import -window root "$png"
    if "$check" "$png" >/dev/null 2>&1; then return 0; fi
    if [ "$SECONDS" -ge "$end" ]; then
      echo "server_freeze_end_to_end.sh: Show did not show $png ($check) in $seconds s" >&2
      "$check" "$png" >&2 || true
      show_threads
      return 1
    fi
  done
}

# A click at the centre of a control, given its design place (left, top, width, height).
click() {
  xdotool mousemove --window "$window" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
}
start_button() { click 8 8 145 17; }
record_button() { click 8 192 113 25; }
play_button() { click 8 240 73 17; }
show_button() { click 8 264 137 17; }
key() { xdotool key --window "$window" "$1"; }

frozen_at=""
freeze() { "$OSC_PULSE_CTL" freeze; frozen_at=$SECONDS; }
# Resumes the server once it has been stopped for ten seconds.
thaw_after_ten_seconds() {
  while [ $((SECONDS - frozen_at)) -lt 10 ]; do
    alive "while the server is stopped"
    sleep 0.5
  done
  "$OSC_PULSE_CTL" thaw
}
# Answers Discard (its letter D) to the question about the unsaved recording, once
# the question's box is up.
discard_recording() {
  local box=""
  for _ in $(seq 1 50); do
    box="$(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -vx "$window" | tail -n 1 || true)"
    [ -n "$box" ] && break
    sleep 0.2
  done
  if [ -z "$box" ]; then
    echo "server_freeze_end_to_end.sh: no question about the unsaved recording" >&2
    exit 1
  fi
  sleep 0.5
  xdotool key --window "$box" d
}
# Closes the window (the server still stopped), with `discard` answering the question
# about an unsaved recording, and waits at most 20 s for the program to end.
close_and_wait() {
  alive "before the window was closed"
  "$closer" "$window"
  if [ "${1:-}" = discard ]; then discard_recording; fi
  local start=$SECONDS end=$((SECONDS + 20))
  while kill -0 "$program_pid" 2>/dev/null; do
    if [ "$SECONDS" -ge "$end" ]; then
      echo "server_freeze_end_to_end.sh: the program did not end within 20 s of the close" >&2
      show_threads
      exit 1
    fi
    sleep 0.2
  done
  set +e
  wait "$program_pid"
  local status=$?
  set -e
  program_pid=""
  echo "server_freeze_end_to_end.sh: the program ended $((SECONDS - start)) s after the close"
  if [ "$status" -ne 0 ]; then
    echo "server_freeze_end_to_end.sh: the program ended with status $status" >&2
    cat "$log" >&2 || true
    exit 1
  fi
}

QT_QPA_PLATFORM=xcb "$program" >"$log" 2>&1 &
program_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Oscilloscope$' | head -n 1)"
if [ -z "$window" ]; then
  alive "before its window appeared"
  echo "server_freeze_end_to_end.sh: no window named Oscilloscope" >&2
  exit 1
fi
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
wait_for_screen running 20 trace_100

case "$case_name" in
  scope)
    freeze
    wait_for_screen no_answer 20 no_answer
    start_button  # "Stop Oscilloscope": the last screen stays
    key m
    key t
    wait_for_screen keys_while_stopped 10 last_screen_with_overlays
    start_button
    wait_for_screen started_while_stopped 10 no_answer
    thaw_after_ten_seconds
    wait_for_screen back 30 trace_100
    freeze
    wait_for_screen no_answer_again 20 no_answer
    close_and_wait
    ;;
  start)
    panel_shot "${prefix}_panel_running.png"
    start_button  # "Stop Oscilloscope"
    wait_for_panel_change "${prefix}_panel_running.png" 10
    freeze
    start_button  # "Start Oscilloscope"
    wait_for_screen started_while_stopped 20 no_answer
    thaw_after_ten_seconds
    wait_for_screen back 30 trace_100
    freeze
    close_and_wait
    ;;
  record)
    record_button
    wait_for_screen recording 10 recording
    sleep 2  # two seconds of the tone in the recording
    freeze
    record_button  # "Stop.."
    wait_for_screen stopped_while_stopped 10 stopped
    show_button
    key m
    wait_for_screen shown_while_stopped 10 recording_shown
    start_button
    discard_recording  # the recording was never saved
    wait_for_screen started_while_stopped 20 no_answer
    thaw_after_ten_seconds
    wait_for_screen back 30 trace_100
    record_button
    wait_for_screen recording_again 10 recording
    freeze
    close_and_wait
    ;;
  play)
    record_button
    wait_for_screen recording 10 recording
    sleep 4  # four seconds of the tone in the recording
    record_button  # "Stop.."
    wait_for_screen recorded 10 stopped
    panel_shot "${prefix}_panel_recorded.png"
    play_button
    wait_for_panel_change "${prefix}_panel_recorded.png" 10
    freeze
    play_button  # "Stop Play"
    show_when_enabled shown 15 trace_100
    key m
    wait_for_screen shown_while_stopped 10 recording_shown
    play_button
    key m
    show_when_enabled shown_after_play 15 recording_without_readout
    thaw_after_ten_seconds
    panel_shot "${prefix}_panel_shown.png"
    play_button
    wait_for_panel_change "${prefix}_panel_shown.png" 10
    freeze
    close_and_wait discard  # the recording was never saved
    ;;
esac
echo "server_freeze_end_to_end.sh: $case_name on the ${OSCILLOSCOPE_AUDIO:-pulse} backend:" \
     "the window took clicks and keys while the server was stopped, and the program ended on its close"
