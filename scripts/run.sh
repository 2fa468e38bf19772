#!/usr/bin/env bash
# Sets up, builds and starts the oscilloscope. Arguments go to the program
# (for instance: R 44100 S 1).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target oscilloscope
exec "$root/build/src/app/oscilloscope" "$@"
