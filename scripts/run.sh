#!/usr/bin/env bash
# Builds Tunewheel and starts it, optionally with a file to open:
#   scripts/run.sh [FILE]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/ensure-packages.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_BUILD_TESTS=OFF -DTW_BUILD_BENCH=OFF >/dev/null
cmake --build "$here/build" --target tunewheel -j"$(nproc)"
exec "$here/build/app/tunewheel" "$@"
