#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the layout: the executable,
# the help page where the executable looks for it (with the images it shows), the
# menu entry (valid, naming the installed program and icon) and the icon.
# Usage: install_layout.sh <cmake> <build dir> <prefix> <bin dir> <data dir>
#                          <help page relative to the bin dir>
set -euo pipefail
cmake=$1 build=$2 prefix=$3 bindir=$4 datadir=$5 help_from_bin=$6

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
page="$prefix/$bindir/$help_from_bin"

expect_file "$program"
[ -x "$program" ] || fail "$program is not executable"
expect_file "$entry"
expect_file "$icon"
expect_file "$page"

if [ -f "$page" ]; then
  # Every image the page shows lies beside it as in the source tree.
  while read -r image; do
    expect_file "$(dirname "$page")/$image"
  done < <(grep -o '<img src="[^"]*"' "$page" | sed 's/<img src="//; s/"$//')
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
