#!/usr/bin/env bash
# Runs every benchmark under bench/ (each folder's run.sh) and prints its figures.
set -euo pipefail
cd "$(dirname "$0")/.."
for script in bench/*/run.sh; do
  [ -e "$script" ] || continue
  echo "== ${script%/run.sh}"
  bash "$script"
done
