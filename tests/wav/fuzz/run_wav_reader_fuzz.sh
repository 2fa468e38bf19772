#!/usr/bin/env bash
# Builds the WAV reader's fuzz target with Clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer), makes its seed corpus and runs it.
#   run_wav_reader_fuzz.sh <work folder> [libFuzzer options...]
# e.g. -runs=20000 for a short fixed run, -max_total_time=300 for a long one.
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
if command -v ccache >/dev/null; then launcher=(ccache); fi

flags=(-std=c++20 -O1 -g -Wall -Wextra -Werror -fno-omit-frame-pointer -fno-sanitize-recover=all -I "$root/src")
library=("$root"/src/wav/wav_chunks.cpp "$root"/src/wav/wav_header.cpp "$root"/src/wav/wav_reader.cpp "$root"/src/wav/wav_writer.cpp "$root"/src/wav/mapped_sound.cpp
         "$root"/src/samples/large_pages.cpp "$root"/src/samples/placed_thread.cpp)
mkdir -p "$work/obj"

objects=()
for source in "${library[@]}" "$root/tests/wav/fuzz/wav_reader_fuzz.cpp"; do
    object="$work/obj/$(basename "$source" .cpp).o"
    "${launcher[@]}" "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link,address,undefined -c "$source" -o "$object"
    objects+=("$object")
done
"$cxx" -fsanitize=fuzzer,address,undefined "${objects[@]}" -o "$work/wav_reader_fuzz"
"$cxx" "${flags[@]}" -fsanitize=address,undefined "${library[@]}" \
    "$root/tests/wav/fuzz/make_wav_seeds.cpp" -o "$work/make_wav_seeds"

rm -rf "$work/corpus"
"$work/make_wav_seeds" "$work/corpus"
echo "seed corpus: $(ls "$work/corpus" | wc -l) files"
"$work/wav_reader_fuzz" -artifact_prefix="$work/" -max_len=4096 -print_final_stats=1 "$@" "$work/corpus"
