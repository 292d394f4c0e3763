#!/usr/bin/env bash
# Checks the layout of the C++ sources, headers, tests, benchmarks and examples against
# .clang-format, without changing a file; with --fix, formats them in place instead.
# Usage: scripts/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."

mode=(--dry-run --Werror)
[ "${1:-}" = --fix ] && mode=(-i)
files=()
while IFS= read -r -d '' file; do
    files+=("$file")
done < <(find include src tests bench examples -type f \( -name '*.h' -o -name '*.cpp' \) \
             -not -path 'tests/fuzz/corpus/*' -print0 | LC_ALL=C sort -z)
clang-format "${mode[@]}" "${files[@]}"
