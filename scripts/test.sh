#!/usr/bin/env bash
# Checks the format and the layers, then builds and runs every test three
# times: a Release build with g++, the flags users and packagers build with,
# that also runs the end-to-end tests of the real program; then a clang build
# with AddressSanitizer and UndefinedBehaviorSanitizer that also runs the
# fuzzers for a short while, and clang-tidy over that build's compile commands
# (scripts/tidy.sh), failing on any finding; then a ThreadSanitizer build of
# the music platform's and the engine's tests only, where the threads are. All
# treat warnings as errors. Ends with ctest's summary of the last run.
#
# Kept quick: the benchmarks (which no stage runs) are not built here, though
# an ordinary build builds them; the sanitizer builds are optimised a little;
# the Debian package is checked once, from the Release build; and a compiler
# cache, where one is installed, keeps what earlier runs compiled.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
"$here/scripts/ensure-packages.sh"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Sources compiled with a precompiled header are cached only with these.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
fi

echo "== format =="
"$here/scripts/format-check.sh"

echo "== layers =="
"$here/scripts/check-layers.sh"

echo "== normal build =="
cmake -S "$here" -B "$here/build-test" -DCMAKE_BUILD_TYPE=Release -DTW_WERROR=ON -DTW_BUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ "${launcher[@]}" >/dev/null
cmake --build "$here/build-test" -j"$jobs"
ctest --test-dir "$here/build-test" --output-on-failure -j"$jobs" --timeout 600

echo "== sanitizer build (clang, ASan + UBSan, fuzzers) =="
cmake -S "$here" -B "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTW_WERROR=ON -DTW_SANITIZE=ON -DTW_BUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
cmake --build "$here/build-asan" -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The end-to-end tests ran against the Release build; under the sanitizers
# the real-time program would only be slower, not checked more.
ctest --test-dir "$here/build-asan" --output-on-failure -j"$jobs" --timeout 900 --label-exclude e2e

echo "== clang-tidy (the sanitizer build's compile commands) =="
# After the build: Qt's generated sources and the tests' precompiled headers,
# which clang-tidy reuses, exist. The benchmarks are not in that build: they
# are checked with tidy.sh's own build, which compiles nothing (half a minute).
"$here/scripts/tidy.sh" --build "$here/build-asan"
"$here/scripts/tidy.sh" "$here"/bench/*.cpp

echo "== thread sanitizer build (clang, TSan; music platform and engine tests) =="
# test_platform_music_library_log replaces operator new, as ThreadSanitizer does: it stays out.
tsan_targets=(test_platform_music test_platform_music_gui test_engine)
cmake -S "$here" -B "$here/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DTW_TSAN=ON -DTW_BUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
cmake --build "$here/build-tsan" -j"$jobs" --target "${tsan_targets[@]}"
export TSAN_OPTIONS="suppressions=$here/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
# Each test carries its executable's name as its label: only the ones built here run.
ctest --test-dir "$here/build-tsan" --output-on-failure -j"$jobs" --timeout 600 \
  -L "^($(IFS='|'; echo "${tsan_targets[*]}"))\$"
