#!/usr/bin/env bash
# ThreadSanitizer run of the sound layer's and the live scope's tests: builds them
# with -fsanitize=thread in their own build directory and runs the audio and scope
# tests, then both server backends' capture and playback cases and the input-loss
# cases against a private PulseAudio server (where the audio threads and the
# caller's thread meet). Too slow for every test run; the suppressions in tests/tsan.supp cover
# frames of Qt and PulseAudio only, each with its reason.
#
# Usage: tests/system/tsan.sh [build directory, default build-tsan]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build-tsan}"
targets=(audio_ring_writer_test audio_virtual_sound_test program_tests
         audio_real_audio_test input_loss_real_audio_test)

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSC_SANITIZE_THREAD=ON \
  -DOSC_BENCHMARKS=OFF -DOSC_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)"

export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1"
export QT_QPA_PLATFORM=offscreen
status=0
run() {
  echo "== $*"
  if ! "$@"; then status=1; fi
}
OSCILLOSCOPE_AUDIO=virtual run "$build/tests/audio/audio_ring_writer_test"
OSCILLOSCOPE_AUDIO=virtual run "$build/tests/audio/audio_virtual_sound_test"
OSCILLOSCOPE_AUDIO=virtual run "$build/tests/program/program_tests"
for backend in pulse qt; do
  export OSCILLOSCOPE_AUDIO="$backend"
  run "$root/tests/system/with_private_pulse.sh" --tone 1000 --volume 0.5 -- \
    "$build/tests/system/audio_real_audio_test" --gtest_filter='RealAudio.Capture*'
  run "$root/tests/system/with_private_pulse.sh" --no-tone -- \
    "$build/tests/system/audio_real_audio_test" --gtest_filter='RealAudio.Playback*'
  cases=('Scope*Server*Briefly*' 'Scope*Source*' 'Recording*' 'Playback*')
  if [ "$backend" = pulse ]; then cases+=('Scope*Server*Long*'); fi
  for case in "${cases[@]}"; do
    run "$root/tests/system/with_private_pulse.sh" --no-tone -- \
      "$build/tests/system/input_loss_real_audio_test" --gtest_filter="InputLossRealAudio.$case"
  done
done
if [ "$status" -eq 0 ]; then echo "ThreadSanitizer: no reports"; else echo "ThreadSanitizer: FAILED"; fi
exit "$status"
