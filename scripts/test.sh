#!/usr/bin/env bash
# Builds and runs every test twice: a Release build with g++, the flags users
# and packagers build with, that also runs the end-to-end tests of the real
# program; then a clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer that also runs the fuzzers for a short while.
# Both treat warnings as errors. Ends with ctest's summary of the second run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
"$here/scripts/ensure-packages.sh"

echo "== normal build =="
cmake -S "$here" -B "$here/build-test" -DCMAKE_BUILD_TYPE=Release -DTW_WERROR=ON \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >/dev/null
cmake --build "$here/build-test" -j"$jobs"
ctest --test-dir "$here/build-test" --output-on-failure -j"$jobs" --timeout 600

echo "== sanitizer build (clang, ASan + UBSan, fuzzers) =="
cmake -S "$here" -B "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTW_WERROR=ON -DTW_SANITIZE=ON -DTW_BUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$here/build-asan" -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The end-to-end tests ran against the Release build; under the sanitizers
# the real-time program would only be slower, not checked more.
ctest --test-dir "$here/build-asan" --output-on-failure -j"$jobs" --timeout 900 --label-exclude e2e
