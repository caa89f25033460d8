#!/usr/bin/env bash
# The end-to-end tests and the real-audio tests, three runs in a row, while
# two busy processes keep both cores of a small machine loaded: what the
# player meets on a desktop that builds or plays a game meanwhile.
#
#   scripts/loaded-runs.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR (default build-test) holds a configured Release build with the
# targets built: tunewheel, tunewheel-render and the music tests. Prints each
# run's result and time; exits 1 if any run failed. The busy processes are
# ended by their own ids, whatever happens.
set -u

build=${1:-build-test}
runs=${2:-3}
real_audio='^(RealAudio|OutputLifecycle|OutputRecovery|StartWhileLoading)\.'

if [[ ! -f "$build/CTestTestfile.cmake" ]]; then
  echo "loaded-runs: no configured build in $build" >&2
  exit 2
fi

busy=()
stop_busy() {
  for pid in "${busy[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
}
trap stop_busy EXIT
for _ in 1 2; do
  sh -c 'while :; do :; done' &
  busy+=("$!")
done
echo "loaded-runs: busy processes ${busy[*]} on $(nproc) cores"

failed=0
for run in $(seq "$runs"); do
  for part in e2e real-audio; do
    log="$build/loaded-run-$run-$part.log"
    start=$(date +%s)
    if [[ $part == e2e ]]; then
      ctest --test-dir "$build" -L e2e --output-on-failure >"$log" 2>&1
    else
      ctest --test-dir "$build" -R "$real_audio" --output-on-failure >"$log" 2>&1
    fi
    status=$?
    seconds=$(($(date +%s) - start))
    summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -1)
    if [[ $status -eq 0 ]]; then
      echo "run $run $part: passed in ${seconds} s ($summary)"
    else
      failed=1
      echo "run $run $part: FAILED in ${seconds} s ($summary); log $log"
      grep -E '^\s+[0-9]+ - ' "$log" | sed 's/^/    /'
    fi
  done
done
exit "$failed"
