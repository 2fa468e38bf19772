#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the layout: the command, the
# window program where the command looks for it, the help page where the window
# program looks for it (with the images it shows), the menu entry (valid, naming
# the installed program and icon) and the icon.
# Usage: install_layout.sh <cmake> <build dir> <prefix> <bin dir> <data dir>
#                          <window program relative to the bin dir>
#                          <help page relative to the window program's dir>
set -euo pipefail
cmake=$1 build=$2 prefix=$3 bindir=$4 datadir=$5 window_from_bin=$6 help_from_window=$7

rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
expect_file() {
  [ -f "$1" ] || fail "missing $1"
}

program="$prefix/$bindir/oscilloscope"
entry="$prefix/$datadir/applications/oscilloscope.desktop"
icon="$prefix/$datadir/icons/hicolor/scalable/apps/oscilloscope.svg"
window="$prefix/$bindir/$window_from_bin"
page="$(dirname "$window")/$help_from_window"

for executable in "$program" "$window"; do
  expect_file "$executable"
  [ -x "$executable" ] || fail "$executable is not executable"
done
expect_file "$entry"
expect_file "$icon"
expect_file "$page"

if [ -f "$page" ]; then
  # Every image the page shows lies beside it as in the source tree.
  while read -r image; do
    expect_file "$(dirname "$page")/$image"
  done < <(grep -o '<img src="[^"]*"' "$page" | sed 's/<img src="//; s/"$//')
fi

# The installed command starts the installed window program (offscreen, on the
# virtual sound device), which runs until it is stopped.
if [ -x "$program" ] && [ -x "$window" ]; then
  config_home="$(mktemp -d)"
  status=0
  XDG_CONFIG_HOME="$config_home" QT_QPA_PLATFORM=offscreen OSCILLOSCOPE_AUDIO=virtual \
    timeout -s TERM 3 "$program" >"$config_home/log" 2>&1 || status=$?
  [ "$status" -eq 124 ] || { fail "the installed program ended by itself ($status)"; cat "$config_home/log"; }
  rm -rf "$config_home"
fi

if [ -f "$entry" ]; then
  desktop-file-validate "$entry" || fail "the installed menu entry is not valid"
  exec_word=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  icon_name=$(sed -n 's/^Icon=//p' "$entry")
  [ "$exec_word" = "$(basename "$program")" ] || fail "Exec=$exec_word names no installed program"
  [ "$icon_name.svg" = "$(basename "$icon")" ] || fail "Icon=$icon_name names no installed icon"
fi

if [ "$failures" -ne 0 ]; then
  echo "installed files:"
  (cd "$prefix" && find . -type f | sort)
  exit 1
fi
echo "install layout OK: $(cd "$prefix" && find . -type f | wc -l) files"
