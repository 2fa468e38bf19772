#!/usr/bin/env bash
# Checks the help page and the icon: both are well-formed markup, and the page
# names every control of the control panel, every item of the screen's menu, every
# key and every command-line option.
# Usage: help_page_check.sh <help page> <icon>
set -euo pipefail
page=$1 icon=$2

xmllint --noout "$page" "$icon"

missing=0
for text in \
  "Start Oscilloscope" "Stop Oscilloscope" "Samples per second" "Samples per pixel" \
  "Frames per second" "Record (max 600 sec)" "Stop.." "Progress bar" "On top" "Normal" \
  "Play:" "Stop Play" "Show recorded on Screen" "Save" "Load" "Driver" "About" "Help" \
  "Y-scope" "0.1v" "1v" "10v" "F-Scale" "0.01" "0.1" "F-Spect" "F-Curve" \
  "Set Mark Begin" "SetMark End" "Clear Marks" "SaveMiddle" "Press Middle" "Zero Middle" \
  "Play Middle" "Must Be in Show mode" "cannot find a microphone" \
  "<kbd>A</kbd>" "<kbd>S</kbd>" "<kbd>D</kbd>" "<kbd>F</kbd>" "<kbd>T</kbd>" "<kbd>M</kbd>" \
  "<kbd>N</kbd>" "<kbd>O</kbd>" "<kbd>Ctrl</kbd>+<kbd>O</kbd>" "<kbd>[</kbd>" "<kbd>]</kbd>" \
  "<kbd>{</kbd>" "<kbd>}</kbd>" \
  "<kbd>2</kbd>" "<kbd>Ctrl</kbd>+<kbd>T</kbd>" "CH2 button" \
  "<kbd>←</kbd>" "<kbd>→</kbd>" "<kbd>Ctrl</kbd>" "<kbd>E</kbd>" "<kbd>C</kbd>" "Export" \
  "Discard the unsaved recording" "--measure" "<code>--json</code>" "<kbd>Ctrl</kbd>+<kbd>S</kbd>" \
  "<code>R</code>" "<code>P</code>" "<code>S</code>" "<code>D</code>" \
  "<code>--help</code>" "<code>--version</code>" "<code>--reset-settings</code>" \
  "<code>--measure FILE...</code>" "<code>--json</code>" "Devices" "oscilloscope.conf" \
  '<img src="../screenshot.png"'; do
  if ! grep -qF -- "$text" "$page"; then
    echo "the help page does not mention: $text"
    missing=1
  fi
done
exit "$missing"
