#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy, and tests/.clang-tidy for the tests)
# over every source file of ours that a build compiles, with that build's
# compile commands. Exits non-zero on any finding, in a source or in one of
# our headers. Deliberate exceptions are marked in the code (NOLINT with the
# check's name), each with its reason beside it.
# Usage: scripts/tidy.sh [--build DIR] [FILE...]
#   --build DIR  reads the compile commands of an existing, built clang build
#                (the test command passes its sanitizer build, whose test
#                executables' precompiled headers clang-tidy then reuses);
#                without it a build is configured in build-tidy, with the
#                benchmarks, and only Qt's generated sources are made, which
#                is all clang-tidy needs.
#   FILE...      default: every tracked .cpp that the build compiles; the
#                others are named as not checked.
# Costs about ten CPU-minutes for the whole tree, two thirds of it in the
# tests, where the test framework's and Qt's headers are read for every file.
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
  # No precompiled headers: their files would have to be built first.
  cmake -S "$here" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Debug -DTW_BUILD_BENCH=ON \
    -DTW_TEST_PCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  # Qt's moc output must exist before the sources are read. Each generator
  # target is made through its own makefile, which leaves out the libraries
  # that the target's own build waits for: nothing else is built.
  while read -r rules; do
    target="$(basename "$(dirname "$rules")" .dir)"
    make -s -C "$build" -f "${rules#"$build"/}" "$target" >/dev/null
  done < <(find "$build" -path '*/CMakeFiles/*_autogen.dir/build.make')
fi
cd "$here"
if [[ $# -gt 0 ]]; then
  files=("$@")
else
  mapfile -t files < <(python3 - "$build/compile_commands.json" <<'EOF'
import json, os, subprocess, sys
compiled = {os.path.relpath(os.path.join(e["directory"], e["file"]))
            for e in json.load(open(sys.argv[1]))}
tracked = subprocess.run(["git", "ls-files", "*.cpp"], capture_output=True, text=True, check=True)
for name in tracked.stdout.split():
    if name in compiled:
        print(name)
    else:
        print(f"not in this build, not checked: {name}", file=sys.stderr)
EOF
  )
  if [[ ${#files[@]} -eq 0 ]]; then
    echo "clang-tidy: no source of ours in $build/compile_commands.json" >&2
    exit 1
  fi
fi
# Our headers: the tracked folders of this checkout, never a build's or the
# system's (this is narrower than the file's expression, meant for editors).
folders="$(git ls-files '*.h' | cut -d/ -f1 -s | sort -u | paste -sd'|')"
filter="^$(printf '%s' "$here" | sed 's/[][\\.^$*+?(){}|]/\\&/g')/($folders)/"

# One clang-tidy per file, as many at once as there are cores; a file's
# output is shown only when it has findings.
export TW_TIDY_BUILD="$build" TW_TIDY_FILTER="$filter"
start=$SECONDS
status=0
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -I{} sh -c '
  out="$(clang-tidy -quiet -p "$TW_TIDY_BUILD" -header-filter="$TW_TIDY_FILTER" "$1" 2>&1)" && exit 0
  printf "%s\n" "$out" | grep -v -E "^[0-9]+ warnings? (generated|treated as errors?)\.?$"
  exit 1' sh {} || status=$?
if [[ $status -ne 0 ]]; then
  echo "clang-tidy: findings above (${#files[@]} files, $((SECONDS - start)) s)" >&2
  exit 1
fi
echo "clang-tidy: ${#files[@]} files, no findings ($((SECONDS - start)) s)"
