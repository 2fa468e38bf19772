#!/usr/bin/env bash
# Frames read by a scope-style reader, in %, against a private PulseAudio server
# playing a tone into its one-channel input and, into its two-channel input, a
# 1000 Hz sine on the left and its negation on the right, for the rates, samples
# per pixel, frames per second and channels of the capture table. Prints the
# machine first.
#
# Usage: bench/audio/capture_fidelity.sh <capture_fidelity_bench binary> [benchmark options]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bench="$1"
shift
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
stereo="$(mktemp -d "${TMPDIR:-/tmp}/osc-fidelity.XXXXXX")"
trap 'rm -rf "$stereo"' EXIT
# One second of 1000 Hz loops seamlessly; no dither, so the right is exactly -left.
sox -D -q -n -r 44100 -b 16 -c 2 "$stereo/sine_negated.wav" synth 1 sine 1000 vol 0.5 remix 1 1i
OSCILLOSCOPE_AUDIO=pulse QT_QPA_PLATFORM=offscreen \
  "$here/../../tests/system/with_private_pulse.sh" --tone 1000 --volume 0.5 \
  --stereo "$stereo/sine_negated.wav" -- "$bench" "$@"
