#!/usr/bin/env bash
# The real program starts and keeps running with a settings file it cannot use: a
# folder in the file's place, a file that is no settings file, and a folder it
# cannot write into (a file where the folder should be). Each start gives its
# message on stderr and runs on the offscreen platform until it is stopped.
# Usage: bad_settings_start.sh <oscilloscope binary>
set -uo pipefail
program="${1:?usage: bad_settings_start.sh <oscilloscope>}"
work="$(mktemp -d "${TMPDIR:-/tmp}/osc-bad-settings.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failed=0

# check <name> <expected piece of stderr> <set-up command...>
check() {
  local name="$1" expected="$2"; shift 2
  local home="$work/$name"
  mkdir -p "$home"
  (cd "$home" && "$@")
  XDG_CONFIG_HOME="$home" QT_QPA_PLATFORM=offscreen OSCILLOSCOPE_AUDIO=virtual \
    timeout -s TERM 3 "$program" >"$home.log" 2>&1
  local status=$?
  if [ "$status" -ne 124 ]; then
    echo "FAIL ($name): the program ended by itself with status $status"; cat "$home.log"
    failed=1
  elif ! grep -qF -- "$expected" "$home.log"; then
    echo "FAIL ($name): stderr does not say \"$expected\""; cat "$home.log"
    failed=1
  fi
}

check folder "cannot read the settings file" mkdir -p oscilloscope/oscilloscope.conf
check garbage "it is not a settings file" \
  sh -c 'mkdir oscilloscope && head -c 300 /dev/urandom | tr "\n" "\0" > oscilloscope/oscilloscope.conf'
check unusable "the setting scope/sampleRate = \"fast\" cannot be used" \
  sh -c 'mkdir oscilloscope && printf "[scope]\nsampleRate=fast\n" > oscilloscope/oscilloscope.conf'
# The settings folder's place is taken by a file: nothing can be written there.
# Nothing is written before a change, so the start itself is quiet; it must run.
check blocked "" touch oscilloscope

if [ "$failed" -eq 0 ]; then echo "bad_settings_start.sh: every start ran with its message"; fi
exit "$failed"
