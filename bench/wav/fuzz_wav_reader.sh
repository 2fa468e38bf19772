#!/usr/bin/env bash
# Runs the WAV reader's fuzz target for a while (default 300 seconds) from the same
# generated seed corpus as the test suite's short run.
#   bench/wav/fuzz_wav_reader.sh [seconds] [work folder]
# A finding stops the run with a non-zero exit; its input is left in the work folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds="${1:-300}"
work="${2:-$root/build/wav_reader_fuzz_long}"
exec "$root/tests/wav/fuzz/run_wav_reader_fuzz.sh" "$work" -max_total_time="$seconds"
