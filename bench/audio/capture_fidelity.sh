#!/usr/bin/env bash
# Samples read by a scope-style reader, in %, against a private PulseAudio server
# playing a tone, for the rates, samples per pixel and frames per second of the
# capture table. Prints the machine first.
#
# Usage: bench/audio/capture_fidelity.sh <capture_fidelity_bench binary> [benchmark options]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bench="$1"
shift
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
OSCILLOSCOPE_AUDIO=pulse QT_QPA_PLATFORM=offscreen \
  "$here/../../tests/system/with_private_pulse.sh" --tone 1000 --volume 0.5 -- "$bench" "$@"
