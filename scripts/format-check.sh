#!/usr/bin/env bash
# Fails on any difference between our C++ sources and what clang-format makes
# of them (configuration in .clang-format). `scripts/format-check.sh --fix`
# rewrites the files instead.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run --Werror "${files[@]}"
  echo "format: ${#files[@]} files as clang-format writes them"
fi
