#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over every source file of ours, with
# the compile commands of a clang build. Exits non-zero on any finding.
# Deliberate exceptions are marked in the code (NOLINT with the check's name),
# each with its reason beside it.
# Usage: scripts/tidy.sh [--build DIR] [FILE...]
#   --build DIR  reads the compile commands of an existing clang build (the
#                test command passes its sanitizer build); without it a build
#                is configured in build-tidy and only Qt's generated sources
#                are made, which is all clang-tidy needs.
#   FILE...      default: every .cpp under version control but fuzz/ and
#                tools/artwork/ (libFuzzer entry points and a by-hand tool).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build=""
if [[ "${1:-}" == "--build" ]]; then
  build="$(cd "$2" && pwd)"
  shift 2
fi
if [[ -z "$build" ]]; then
  build="$here/build-tidy"
  "$here/scripts/ensure-packages.sh"
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTW_BUILD_BENCH=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  # Qt's moc output must exist before the sources are read; nothing else is built.
  mapfile -t autogen < <(cmake --build "$build" --target help | grep -o '[A-Za-z0-9_]*_autogen$' | sort -u)
  cmake --build "$build" -j"$(nproc)" --target "${autogen[@]}" >/dev/null
fi
cd "$here"
if [[ $# -gt 0 ]]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' | grep -v -E '^(fuzz|tools/artwork)/')
fi
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "${files[@]/#/$here/}"
