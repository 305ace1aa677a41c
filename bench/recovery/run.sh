#!/usr/bin/env bash
# Recovery benchmarks in the real host (under Xvfb): how long the ticked NDI
# output is dark after the display process is lost, and how long before a
# kill of the whole program an edit must have been made to survive it.
# Needs the host built (make build).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/with-xvfb.sh npx tsx bench/recovery/dark.bench.ts
bash scripts/with-xvfb.sh npx tsx bench/recovery/crash-loss.bench.ts
