#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: once in an optimised build, then
# again under AddressSanitizer and UndefinedBehaviorSanitizer; a Release build with
# Clang is compiled as well, so a warning from either compiler fails. Warnings are
# errors here (OSC_WERROR). The system tests start their own X server and private
# PulseAudio server, so neither a display nor an audio server is needed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
jobs="$(nproc)"

build_tree() {
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" -G Ninja -DOSC_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_suite() {
  local dir="$1"
  build_tree "$@"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

echo "== Optimised build =="
run_suite "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_suite "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DOSC_SANITIZE=ON -DOSC_BENCHMARKS=OFF

echo "== Clang Release build (compile only) =="
build_tree "$root/build-clang" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++

echo "All tests passed."
