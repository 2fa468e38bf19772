#!/usr/bin/env bash
# Builds the sound-file load's fuzz target with Clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in a build folder of its own, makes its seed corpus
# (a short tone in each kind of file) and runs it.
#   run_sound_file_fuzz.sh <work folder> [libFuzzer options...]
# e.g. -runs=2000 for a short fixed run, -max_total_time=600 for a long one.
# Exits non-zero when the build fails or the fuzzer finds a fault; the input that
# caused it is left in the work folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
work="$1"
shift
cxx="${OSC_FUZZ_CXX:-clang++}"
if ! command -v "$cxx" >/dev/null; then
    echo "$cxx is needed to build the fuzz target (scripts/setup.sh installs clang)" >&2
    exit 1
fi
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

mkdir -p "$work"
cmake -S "$root" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$cxx" -DOSC_FUZZ=ON -DOSC_TESTS=OFF -DOSC_BENCHMARKS=OFF \
    -DOSC_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build "$work/build" -j "${OSC_FUZZ_JOBS:-2}" --target sound_file_load_fuzz make_sound_seeds

rm -rf "$work/corpus"
"$work/build/tests/wav/fuzz/make_sound_seeds" "$work/corpus"
echo "seed corpus: $(ls "$work/corpus" | wc -l) files"
QT_QPA_PLATFORM=offscreen OSCILLOSCOPE_AUDIO=virtual \
    ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
    "$work/build/tests/wav/fuzz/sound_file_load_fuzz" -artifact_prefix="$work/" -max_len=16384 \
    -rss_limit_mb=4096 -print_final_stats=1 "$@" "$work/corpus"
