#!/usr/bin/env bash
# End to end: the Driver, About and Help buttons of the installed program in an X
# server (meant to run under with_xvfb.sh), with the virtual sound backend.
#
# Usage: info_buttons.sh <cmake> <build dir> <report checker> <screenshot directory>
#
# Installs the build into a fresh prefix whose name has a blank, puts a stand-in
# xdg-open first on PATH that writes down what it was asked to open, starts the
# installed program and presses with the mouse: Driver (screenshot, checked for the
# report, also after the window is made larger), About (screenshot; the box's caption is checked), the box's link, OK,
# then Help. The stand-in must have been asked for the About link, then for the
# help page installed under the prefix.
set -euo pipefail
cmake=$1 build=$2 checker=$3 shots=$4
for tool in xdotool import; do
  if ! command -v "$tool" >/dev/null; then
    echo "info_buttons.sh: $tool is missing (scripts/setup.sh installs it)" >&2
    exit 2
  fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/osc-info.XXXXXX")"
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "info_buttons.sh: $*" >&2
  if [ -f "$work/program.log" ]; then cat "$work/program.log" >&2; fi
  exit 1
}

prefix="$work/install prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

# The desktop's opener, as Qt and the About box find it: the first xdg-open on PATH.
mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" >>"$work/opened"
SCRIPT
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
unset BROWSER DEFAULT_BROWSER
mkdir -p "$shots"

# The id of the visible window with exactly this title, waiting up to 10 s.
find_window() {
  local id=""
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    if ! kill -0 "$program_pid" 2>/dev/null; then fail "the program ended early"; fi
    sleep 0.1
  done
  return 1
}
# Clicks at (x, y) of a window's client area.
click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.7
}
# Takes screenshots into the file until the report checker (with the extra
# arguments) accepts one, up to 10 tries on a busy machine.
shoot_report() {
  local png=$1
  shift
  for _ in $(seq 1 10); do
    import -window root "$png"
    if "$checker" "$png" "$@"; then return 0; fi
    sleep 0.5
  done
  return 1
}
# Waits until no visible window has exactly this title, up to 5 s.
wait_closed() {
  for _ in $(seq 1 50); do
    if ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}
# Waits until the stand-in opener has written n lines, up to 10 s.
wait_opened() {
  for _ in $(seq 1 100); do
    if [ -f "$work/opened" ] && [ "$(wc -l <"$work/opened")" -ge "$1" ]; then return 0; fi
    sleep 0.1
  done
  return 1
}

OSCILLOSCOPE_AUDIO=virtual QT_QPA_PLATFORM=xcb "$prefix/bin/oscilloscope" >"$work/program.log" 2>&1 &
program_pid=$!
main=$(find_window Oscilloscope) || fail "no main window"
sleep 1.5

# The buttons at their design places: Driver (8, 312), About (56, 312), Help
# (112, 312), each 17 pixels high.
click "$main" 28 320
shoot_report "$shots/info_driver.png" || fail "the driver report is not on the screen"
# A larger window remakes the screen's bitmaps: the report is drawn again on them.
# The paint box keeps its distance to the window's edges: 244 (the panel and the
# tool column) and 42 pixels.
xdotool windowsize "$main" 972 500
sleep 0.5
shoot_report "$shots/info_driver_resized.png" 728 458 || fail "the driver report is lost in a resize"

click "$main" 80 320
about=$(find_window "Orvel Oscilloscope") || fail "no About box captioned \"Orvel Oscilloscope\""
sleep 0.5
import -window root "$shots/info_about.png"
# The link lies at (8, 104) of the box's panel, which lies at (8, 8).
click "$about" 40 118
wait_opened 1 || fail "the About link started no browser"
# OK at (111, 140), 75 x 25.
click "$about" 148 152
wait_closed "Orvel Oscilloscope" || fail "OK did not close the About box"

click "$main" 129 320
wait_opened 2 || fail "Help opened nothing"
import -window root "$shots/info_help.png"

page="$prefix/share/oscilloscope/help/index.html"
expected="https://orvel.example.org/orvel.htm
file://${page// /%20}"
if [ "$(cat "$work/opened")" != "$expected" ]; then
  echo "expected the opener to be asked for:" >&2
  echo "$expected" >&2
  echo "it was asked for:" >&2
  cat "$work/opened" >&2
  fail "wrong addresses"
fi
[ -f "$page" ] || fail "the help page is not installed at $page"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended"
echo "info_buttons.sh: Driver drew the report, About showed its box and link, Help opened $page"
