#!/usr/bin/env bash
# 10 000 fuzzed files and store records through import, start-up and drawing.
# Arguments: [seed] [records].
set -euo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/fuzz-import/fuzz.bench.ts "$@"
