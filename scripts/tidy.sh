#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over every source file of ours, with
# the compile commands of a build made for it. Exits non-zero on any finding.
# Usage: scripts/tidy.sh [FILE...]   (default: every .cpp under version control)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-tidy"
"$here/scripts/ensure-packages.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTW_BUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
# Qt's moc and the generated headers must exist before the sources are read.
cmake --build "$build" --target tunewheel_autogen -j"$(nproc)" >/dev/null 2>&1 || true
cmake --build "$build" -j"$(nproc)" >/dev/null
cd "$here"
if [[ $# -gt 0 ]]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' | grep -v -E '^(fuzz|tools/artwork)/')
fi
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "${files[@]/#/$here/}"
