#!/usr/bin/env bash
# Byte-format writer benchmarks (Node): each *.bench.ts prints its own table.
set -euo pipefail
cd "$(dirname "$0")/../.."
for bench in bench/writers/*.bench.ts; do
  [ -e "$bench" ] || continue
  node --expose-gc --max-old-space-size=8192 --import tsx "$bench"
done
