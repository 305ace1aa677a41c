#!/usr/bin/env bash
# Checks that every C++ file of the host and its tests is formatted as
# .clang-format says; prints the offending lines and fails otherwise.
# Fix with: git ls-files 'src/*.[ch]pp' 'tests/*.[ch]pp' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- 'src/*.cpp' 'src/*.hpp' 'tests/*.cpp' 'tests/*.hpp')
if ((${#files[@]} == 0)); then
  echo "no C++ files found" >&2
  exit 1
fi
clang-format --dry-run --Werror "${files[@]}"
echo "clang-format: ${#files[@]} files clean"
